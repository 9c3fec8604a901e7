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
class UVornicNewPortalIconButton;
enum class EVornicNewPortalIconButtonVariant : uint8;
class UWidget;
class UWrapBox;

namespace VornicNewPortalLibraryVisuals
{
	// The secondary launch is offered everywhere except for 360 items in the VR shell.
	VORNICRIZIZIRI_API bool SecondaryLaunchAvailable(bool bIs360);
	// Collaboration is on for the edition and the item is neither 360, lesson content nor local only.
	VORNICRIZIZIRI_API bool CollaborationAvailable(const FVornicNewPortalItemData& Item);

	// The glyph and tooltip of an item's primary or secondary launch button: "monitor" / "Launch
	// Desktop" and "rectangle-goggles" / "Launch VR" on the desktop shell; on the compact shell the
	// launch modes of the shell (Desktop and VR, or VR and MR in the headset).
	struct FLaunchLook
	{
		FName Glyph;
		FString Tooltip;
	};
	VORNICRIZIZIRI_API FLaunchLook LaunchLook(bool bSecondary, bool bCompactShell);

	// A toolkit icon button made by Owner (named Name) that calls OnClick while Owner lives.
	VORNICRIZIZIRI_API UVornicNewPortalIconButton* NewActionButton(UUserWidget* Owner, const TCHAR* Name, const FName& Glyph,
		EVornicNewPortalIconButtonVariant Variant, const FString& Tooltip, float Size, float GlyphSize, TFunction<void()> OnClick);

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

	// Refills Box with a pill per tag, in order ("#" in the accent, then the tag), and shows the box
	// only when there is a tag.
	VORNICRIZIZIRI_API void FillTagPills(UUserWidget* Owner, UWrapBox* Box, const TArray<FString>& Tags);

	// Appends an owner action button to Buttons in row order and keeps the Edit, Upload and Save
	// buttons in their own references.
	VORNICRIZIZIRI_API void KeepOwnerAction(UWidget* Button, EVornicNewPortalItemAction Action, TArray<UWidget*>& Buttons, UWidget*& Edit, UWidget*& Upload,
		UWidget*& Save);

	// Enables the owner actions of the inspector panel and rail for an item: all of them only when it
	// is owned; then Edit not for a catalog while catalogs are off, Upload only for a local-only item
	// and Save never for a catalog. Missing buttons are skipped.
	VORNICRIZIZIRI_API void ApplyOwnerActions(const TArray<UWidget*>& Buttons, UWidget* Edit, UWidget* Upload, UWidget* Save, const FVornicNewPortalItemData& Item);

	// The portal logo as a square Size-unit picture tinted white at Alpha, for an item without a
	// thumbnail (the box glyph when no logo is described).
	VORNICRIZIZIRI_API UWidget* MakeLogoPlaceholder(UUserWidget* Owner, float Size, float Alpha, const TCHAR* Name);
}
