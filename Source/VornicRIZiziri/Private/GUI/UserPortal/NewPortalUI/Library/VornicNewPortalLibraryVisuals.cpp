/*
 * Builds and styles small parts of the portal's library: action buttons, launch and sync looks,
 * share and tag pills and the logo placeholder. The functions keep no state of their own; they
 * read the item and the switches of FVornicNewPortalStyle, and create widgets under the Owner
 * passed in. For owner actions, KeepOwnerAction gathers the buttons while a view is built, and
 * ApplyOwnerActions then enables or disables them for an item.
 */
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"

#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/ButtonSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/Image.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/WrapBox.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalRemovablePill.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

namespace VornicNewPortalLibraryVisuals
{
	bool SecondaryLaunchAvailable(bool bIs360)
	{
		// False only for a 360 item in the VR shell; a 360 item in another shell keeps its second
		// launch.
		return !(bIs360 && FVornicNewPortalStyle::IsVRShell());
	}

	FLaunchLook LaunchLook(bool bSecondary, bool bCompactShell)
	{
		using FStyle = FVornicNewPortalStyle;
		// In a compact shell the style decides what primary and secondary mean; otherwise
		// secondary is VR and primary is the desktop.
		if (bCompactShell)
		{
			return bSecondary ? FLaunchLook{FStyle::SecondaryLaunchIcon(), FStyle::SecondaryLaunchLabel()}
							  : FLaunchLook{FStyle::PrimaryLaunchIcon(), FStyle::PrimaryLaunchLabel()};
		}
		return bSecondary ? FLaunchLook{TEXT("rectangle-goggles"), VornicNewPortalLoc(TEXT("LaunchVR"), TEXT("Launch VR"))}
						  : FLaunchLook{TEXT("monitor"), VornicNewPortalLoc(TEXT("LaunchDesktop"), TEXT("Launch Desktop"))};
	}

	UVornicNewPortalIconButton* NewActionButton(UUserWidget* Owner, const TCHAR* Name, const FName& Glyph, EVornicNewPortalIconButtonVariant Variant,
		const FString& Tooltip, float Size, float GlyphSize, TFunction<void()> OnClick)
	{
		// A null or empty Name becomes NAME_None, so the engine makes up a unique name and several
		// unnamed buttons can share one Owner.
		UVornicNewPortalIconButton* Button =
			Owner ? CreateWidget<UVornicNewPortalIconButton>(Owner, UVornicNewPortalIconButton::StaticClass(), Name && *Name ? FName(Name) : FName()) : nullptr;
		if (!Button)
		{
			return nullptr;
		}
		Button->Configure(Glyph, Variant, Size, GlyphSize, Tooltip);
		// The click handler can outlive the owner, so it holds a weak pointer and does nothing
		// once the owner is gone.
		TWeakObjectPtr<UUserWidget> WeakOwner(Owner);
		Button->OnClicked.AddLambda([WeakOwner, OnClick = MoveTemp(OnClick)]() {
			if (WeakOwner.IsValid() && OnClick)
			{
				OnClick();
			}
		});
		return Button;
	}

	bool CollaborationAvailable(const FVornicNewPortalItemData& Item)
	{
		// An item saved only on this device is refused even with the feature on, as are 360 items
		// and lesson content.
		return FVornicNewPortalStyle::CollaborationEnabled() && !Item.bIs360 && !Item.bIsLessonContent
			&& Item.SyncState != EVornicNewPortalSyncState::LocalOnly;
	}

	FSyncLook SyncLook(EVornicNewPortalSyncState State)
	{
		switch (State)
		{
		case EVornicNewPortalSyncState::CloudOnly:
			return {TEXT("cloud"), FVornicNewPortalStyle::Green(), VornicNewPortalLoc(TEXT("SyncStatusCloud"), TEXT("Cloud")),
				VornicNewPortalLoc(TEXT("OnCloudNotDownloaded"), TEXT("On cloud, not downloaded"))};
		case EVornicNewPortalSyncState::LocalOnly:
			return {TEXT("cloud"), FVornicNewPortalStyle::Text6(), VornicNewPortalLoc(TEXT("SyncStatusLocal"), TEXT("Local")),
				VornicNewPortalLoc(TEXT("SavedOnThisDeviceOnly"), TEXT("Saved on this device only"))};
		// Any state other than the two above shows as downloaded, including one added to the enum
		// without its own case here.
		default:
			return {TEXT("cloud-download"), FVornicNewPortalStyle::Green(), VornicNewPortalLoc(TEXT("SyncStatusDownloaded"), TEXT("Downloaded")),
				VornicNewPortalLoc(TEXT("OnCloudAndDownloaded"), TEXT("On cloud and downloaded"))};
		}
	}

	FString MetaWithDate(const FString& MetaLine, const FString& Modified)
	{
		if (Modified.IsEmpty())
		{
			return MetaLine;
		}
		// The dot goes only between two non-empty parts: "Model" with "Mar 5, 2024" gives "Model ·
		// Mar 5, 2024", while an empty MetaLine gives the date alone.
		return MetaLine.IsEmpty() ? Modified : FString::Printf(TEXT("%s \u00B7 %s"), *MetaLine, *Modified);
	}
}

void VornicNewPortalLibraryVisuals::StyleButtonLabel(UTextBlock* Label, float Size, const FLinearColor& Color, const FMargin& Padding)
{
	if (!Label)
	{
		return;
	}
	Label->SetFont(FVornicNewPortalStyle::Font(Size, TEXT("Bold")));
	Label->SetColorAndOpacity(FSlateColor(Color));
	// The slot is a UButtonSlot only once the label sits in a button, so add the label first;
	// before that, padding and centring are skipped.
	if (UButtonSlot* Slot = Cast<UButtonSlot>(Label->Slot))
	{
		Slot->SetPadding(Padding);
		Slot->SetHorizontalAlignment(HAlign_Center);
		Slot->SetVerticalAlignment(VAlign_Center);
	}
}

int32 VornicNewPortalLibraryVisuals::FillSharedPills(UUserWidget* Owner, UWrapBox* Box, const FVornicNewPortalItemData& Item, const FString& Prefix,
	TFunctionRef<UWidget*(const FString& Name, bool bGroup)> PlainPill,
	TFunction<void(const FString& ItemGuid, const FString& Guid, const FString& Name, bool bGroup)> OnRemove)
{
	if (!Owner || !Box)
	{
		return 0;
	}
	Box->ClearChildren();
	int32 Removable = 0;
	for (int32 Index = 0; Index < Item.SharedWith.Num(); ++Index)
	{
		const FString Name = Item.SharedWith[Index];
		// The three share arrays run in parallel by index, but the guids and group flags may be
		// shorter: a missing guid reads as empty and a missing flag as no group.
		const FString Guid = Item.SharedWithGuids.IsValidIndex(Index) ? Item.SharedWithGuids[Index] : FString();
		const bool bGroup = Item.SharedWithIsGroup.IsValidIndex(Index) && Item.SharedWithIsGroup[Index];
		// A share of someone else's item, or one without a guid, gets the caller's plain pill and
		// is not counted. If an owned item has three shares and the second lacks a guid, the
		// result is 2.
		if (!Item.bIsOwned || Guid.IsEmpty())
		{
			if (UWidget* Pill = PlainPill(Name, bGroup))
			{
				Box->AddChildToWrapBox(Pill);
			}
			continue;
		}
		// The name ends in the share's index, not the running count, so in that example the
		// removable pills end in 0 and 2.
		UVornicNewPortalRemovablePill* Pill =
			CreateWidget<UVornicNewPortalRemovablePill>(Owner, UVornicNewPortalRemovablePill::StaticClass(), *FString::Printf(TEXT("%s%d"), *Prefix, Index));
		if (!Pill)
		{
			continue;
		}
		Pill->SetContact(Name, bGroup);
		// Copied, because Item is the caller's reference and may have changed or gone by the time
		// the pill is clicked.
		const FString ItemGuid = Item.Guid;
		Pill->OnRemove.AddWeakLambda(Owner, [OnRemove, ItemGuid, Guid, Name, bGroup]()
		{
			if (OnRemove)
			{
				OnRemove(ItemGuid, Guid, Name, bGroup);
			}
		});
		Box->AddChildToWrapBox(Pill);
		++Removable;
	}
	return Removable;
}

void VornicNewPortalLibraryVisuals::FillTagPills(UUserWidget* Owner, UWrapBox* Box, const TArray<FString>& Tags)
{
	using FTokens = FVornicNewPortalStyle;
	if (!Owner || !Owner->WidgetTree || !Box)
	{
		return;
	}
	Box->ClearChildren();
	auto MakeLabel = [Owner](const FString& Text, const FLinearColor& Color) {
		UTextBlock* Block = Owner->WidgetTree->ConstructWidget<UTextBlock>();
		Block->SetText(FText::FromString(Text));
		Block->SetFont(FTokens::Font(10.f, TEXT("Bold")));
		Block->SetColorAndOpacity(FSlateColor(Color));
		return Block;
	};
	for (const FString& Tag : Tags)
	{
		UBorder* Pill = Owner->WidgetTree->ConstructWidget<UBorder>();
		UHorizontalBox* Row = Owner->WidgetTree->ConstructWidget<UHorizontalBox>();
		if (!Pill || !Row)
		{
			continue;
		}
		Pill->SetBrush(FTokens::RoundedBox(FTokens::AccentA(0.08f), 8.f, FTokens::AccentA(0.22f), 1.f));
		Pill->SetPadding(FMargin(10.f, 5.f, 10.f, 5.f));
		Pill->SetContent(Row);
		if (UHorizontalBoxSlot* Hash = Row->AddChildToHorizontalBox(MakeLabel(TEXT("#"), FTokens::Accent())))
		{
			Hash->SetVerticalAlignment(VAlign_Center);
		}
		if (UHorizontalBoxSlot* Name = Row->AddChildToHorizontalBox(MakeLabel(Tag, FTokens::Text3())))
		{
			Name->SetVerticalAlignment(VAlign_Center);
			Name->SetPadding(FMargin(3.f, 0.f, 0.f, 0.f));
		}
		Box->AddChildToWrapBox(Pill);
	}
	// Without tags the box collapses and takes no room.
	Box->SetVisibility(Tags.Num() > 0 ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
}

UWidget* VornicNewPortalLibraryVisuals::MakeLogoPlaceholder(UUserWidget* Owner, float Size, float Alpha, const TCHAR* Name)
{
	if (!Owner || !Owner->WidgetTree)
	{
		return nullptr;
	}
	USizeBox* Frame = Owner->WidgetTree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), Name && *Name ? FName(Name) : FName());
	if (!Frame)
	{
		return nullptr;
	}
	Frame->SetWidthOverride(Size);
	Frame->SetHeightOverride(Size);
	const FLinearColor Tint(1.f, 1.f, 1.f, Alpha);
	if (UTexture2D* Logo = FVornicNewPortalStyle::DefaultLogo())
	{
		UImage* Picture = Owner->WidgetTree->ConstructWidget<UImage>();
		Picture->SetBrushFromTexture(Logo);
		Picture->SetBrushTintColor(FSlateColor(Tint));
		Frame->AddChild(Picture);
	}
	else if (UVornicNewPortalGlyphIcon* Glyph = Owner->WidgetTree->ConstructWidget<UVornicNewPortalGlyphIcon>())
	{
		// With no logo texture, a glyph at 0.6 of the frame takes its place: a Size of 100 gives a
		// glyph of 60.
		Glyph->SetGlyph(TEXT("box"), Size * 0.6f);
		Glyph->SetTint(Tint);
		Frame->AddChild(Glyph);
	}
	Frame->SetVisibility(ESlateVisibility::HitTestInvisible);
	return Frame;
}

void VornicNewPortalLibraryVisuals::ApplyOwnerActions(const TArray<UWidget*>& Buttons, UWidget* Edit, UWidget* Upload, UWidget* Save,
	const FVornicNewPortalItemData& Item)
{
	// Ownership sets the state first and the checks below only switch buttons off, so this loop
	// must stay first or it would turn them back on. An owned catalog already on the cloud ends
	// with Upload and Save off, and with Edit on only while catalogs are enabled.
	for (UWidget* Button : Buttons)
	{
		if (Button)
		{
			Button->SetIsEnabled(Item.bIsOwned);
		}
	}
	const bool bCatalog = Item.IsCatalog();
	if (Edit && bCatalog && !FVornicNewPortalStyle::CatalogsEnabled())
	{
		Edit->SetIsEnabled(false);
	}
	if (Upload && Item.SyncState != EVornicNewPortalSyncState::LocalOnly)
	{
		Upload->SetIsEnabled(false);
	}
	if (Save && bCatalog)
	{
		Save->SetIsEnabled(false);
	}
}

void VornicNewPortalLibraryVisuals::KeepOwnerAction(UWidget* Button, EVornicNewPortalItemAction Action, TArray<UWidget*>& Buttons, UWidget*& Edit,
	UWidget*& Upload, UWidget*& Save)
{
	Buttons.Add(Button);
	switch (Action)
	{
	case EVornicNewPortalItemAction::Edit:
		Edit = Button;
		break;
	case EVornicNewPortalItemAction::Upload:
		Upload = Button;
		break;
	case EVornicNewPortalItemAction::Save:
		Save = Button;
		break;
	// Other actions follow the ownership rule alone and leave the three pointers as the caller set
	// them.
	default:
		break;
	}
}
