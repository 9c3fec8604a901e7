/*
 * Turns leading and trailing sides into left and right for the current culture.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalFlow.h"

#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"

bool FVornicNewPortalFlow::IsRightToLeft()
{
	return FInternationalization::Get().GetCurrentCulture()->IsRightToLeft();
}

FVector4 FVornicNewPortalFlow::Corners(const FVector4& Radii)
{
	// Corners run clockwise from the top left, so swapping left and right turns (1, 2, 3, 4) into
	// (2, 1, 4, 3).
	return IsRightToLeft() ? FVector4(Radii.Y, Radii.X, Radii.W, Radii.Z) : Radii;
}

FMargin FVornicNewPortalFlow::Margin(float Leading, float Top, float Trailing, float Bottom)
{
	return IsRightToLeft() ? FMargin(Trailing, Top, Leading, Bottom) : FMargin(Leading, Top, Trailing, Bottom);
}
