#pragma once

// Two classes the product makes, with members of the same names.
class Printer
{
public:
    void Reset();
    void Start();
};

class Scanner
{
public:
    void Reset();
    void Start();
};

class Base
{
public:
    void Prepare();
    void Helper();
};

class Derived : public Base
{
public:
    void Run();
};

class Stranger
{
public:
    void Prepare();
    void Helper();
};

class Hook
{
public:
    virtual ~Hook() = default;
    virtual void Notify() = 0;
};

int UsesNamesakes();
