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

private:
    int m_i;
};
