// A small library that the delay-load tests bind to on first call.
extern "C" __attribute__((visibility("default"))) int QdDelayProbeValue()
{
    return 42;
}

extern "C" __attribute__((visibility("default"))) int QdDelayProbeAdd(int iLeft, int iRight)
{
    return iLeft + iRight;
}
