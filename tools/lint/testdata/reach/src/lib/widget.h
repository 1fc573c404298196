#pragma once

class IShape
{
public:
    virtual ~IShape() = default;
    virtual int Area() const = 0;
    // A slot that only the print system calls through the pointer.
    virtual void OnEvent();
    int m_iCached = DefaultCache();
    static int DefaultCache() { return 0; }
};

class Widget : public IShape
{
public:
    Widget() : m_size{Seed()}, m_count(0) {}
    ~Widget() override;
    int Area() const override { return m_size * m_size; }
    int Size() const { return m_size; }
    int OnlyTestsAskThis() const { return m_count; }
    bool operator==(const Widget& other) const { return m_size == other.m_size; }

private:
    static int Seed();
    int m_size;
    int m_count;
};

// A class that only tests make: what its constructor calls is not reached.
class Gadget
{
public:
    Gadget();
    ~Gadget();
    Gadget(const Gadget& other) = default;
    Gadget& operator=(const Gadget& other);

private:
    int m_i;
};

// A shape that only tests make: the product calls Area, but never on one.
class Sketch final : public IShape
{
public:
    Sketch() = default;
    Sketch(const Sketch& other) = default;
    int Area() const override { return 1; }
};

// A flag with a conversion: the members after it are members too.
class Flag
{
public:
    explicit operator bool() const { return m_b; }
    int AfterAConversion() const { return 11; }

private:
    bool m_b = false;
};
