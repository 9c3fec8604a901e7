// A one-line text that ends in an ellipsis when drawn wider than its space, from its first frame.
// The portal's fitting shrinks and ellipsizes texts only after layouts have measured them; until
// then a long name would be drawn past its card.
#pragma once

#include "Components/TextBlock.h"
#include "Widgets/Text/STextBlock.h"

namespace VornicNewPortalPaintEllipsis
{
	inline void Apply(UTextBlock* Block)
	{
		if (Block)
		{
			StaticCastSharedRef<STextBlock>(Block->TakeWidget())->SetOverflowPolicy(ETextOverflowPolicy::Ellipsis);
		}
	}
}
