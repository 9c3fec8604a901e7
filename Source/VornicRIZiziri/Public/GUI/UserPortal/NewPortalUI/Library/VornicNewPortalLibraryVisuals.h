// What the library's cards and rows show for an item: which launch buttons it offers and how its
// sync state is drawn.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Layout/Margin.h"
#include "Math/Color.h"

class UTextBlock;

namespace VornicNewPortalLibraryVisuals
{
	// The secondary launch is offered everywhere except for 360 items in the VR shell.
	VORNICRIZIZIRI_API bool SecondaryLaunchAvailable(bool bIs360);
	// Collaboration is on for the edition and the item is neither 360, lesson content nor local only.
	VORNICRIZIZIRI_API bool CollaborationAvailable(const FVornicNewPortalItemData& Item);

	struct FSyncLook
	{
		FName Glyph;
		FLinearColor Tint;
		// Status label of the list row.
		FString Label;
		FString Tooltip;
	};
	VORNICRIZIZIRI_API FSyncLook SyncLook(EVornicNewPortalSyncState State);

	// The card's meta line: the meta text, the date, or both joined by a spaced middle dot.
	VORNICRIZIZIRI_API FString MetaWithDate(const FString& MetaLine, const FString& Modified);

	// The label of a text button of the library dialogs: the portal font in bold at Size, tinted,
	// with the button's inner padding.
	VORNICRIZIZIRI_API void StyleButtonLabel(UTextBlock* Label, float Size, const FLinearColor& Color, const FMargin& Padding);
}
