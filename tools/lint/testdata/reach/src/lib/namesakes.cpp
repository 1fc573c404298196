#include "lib/namesakes.h"

void Printer::Reset() {}
// Its own Reset, not the Scanner's.
void Printer::Start()
{
    Reset();
}
void Scanner::Reset() {}
void Scanner::Start() {}

void Base::Prepare() {}
void Base::Helper() {}
void Stranger::Prepare() {}
void Stranger::Helper() {}
// The base's members, not the Stranger's.
void Derived::Run()
{
    Prepare();
    Base::Helper();
}

// A free function named like a slot: a call through the slot is no call of it.
void Notify() {}

class NoHook final : public Hook
{
public:
    void Notify() override {}
};

int UsesNamesakes()
{
    NoHook noHook;
    Hook& hook = noHook;
    Printer printer;
    printer.Start();
    Scanner scanner;
    scanner.Start();
    Derived derived;
    derived.Run();
    Stranger stranger;
    hook.Notify();
    return 0;
}
