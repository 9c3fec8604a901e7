// What the library's cards and rows show for an item: which launch buttons it offers and how its
// sync state is drawn.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Layout/Margin.h"
#include "Math/Color.h"
#include "Templates/Function.h"

class UTextBlock;
class UUserWidget;
class UWidget;
class UWrapBox;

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

	// Refills Box with an item's shared-with pills, in order. An entry the owner can take back (the
	// item is owned and the entry has a GUID) is the toolkit's removable pill, named Prefix and its
	// index, whose remove raises OnRemove with the item's GUID and the entry's GUID, name and group
	// flag as they are now; any other entry is the pill PlainPill makes. Returns the removable count.
	VORNICRIZIZIRI_API int32 FillSharedPills(UUserWidget* Owner, UWrapBox* Box, const FVornicNewPortalItemData& Item, const FString& Prefix,
		TFunctionRef<UWidget*(const FString& Name, bool bGroup)> PlainPill,
		TFunction<void(const FString& ItemGuid, const FString& Guid, const FString& Name, bool bGroup)> OnRemove);
}
