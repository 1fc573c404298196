#include "lib/kinship.h"

void shapes::Outline::Trace() {}
void Palette::Mix() {}
template <typename F>
void Mixin<F>::Blend()
{
}

// The bases' members, each named bare.
void Painter::Paint()
{
    Trace();
    Mix();
    Blend();
    Redraw();
    ::Doodle();
}

// A free function of the member's name: the bare call in Redraw is the
// member's, so nothing calls this one.
void Refresh() {}
// Called as ::Doodle: the free one, not the member.
void Doodle() {}
void Painter::Doodle() {}
void Painter::Refresh() {}
void Painter::Redraw()
{
    Refresh();
}

int UsesKinship()
{
    Painter painter;
    painter.Paint();
    return 0;
}
