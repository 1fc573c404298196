#pragma once

// Bases named through a namespace, an alias and a template.
namespace shapes
{
class Outline
{
public:
    void Trace();
};
}  // namespace shapes

class Palette
{
public:
    void Mix();
};
using PaletteAlias = Palette;

template <typename F>
class Mixin
{
public:
    void Blend();
};

class Painter : public shapes::Outline, public PaletteAlias, public Mixin<int>
{
public:
    void Paint();
    // A member named like a free function.
    void Refresh();
    void Redraw();
    // A member named like a free function that is called as ::Doodle.
    void Doodle();
};

int UsesKinship();
