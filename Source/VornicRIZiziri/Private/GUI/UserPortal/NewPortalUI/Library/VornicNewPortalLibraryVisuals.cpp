#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"

#include "Blueprint/UserWidget.h"
#include "Components/ButtonSlot.h"
#include "Components/TextBlock.h"
#include "Components/WrapBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalRemovablePill.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

namespace VornicNewPortalLibraryVisuals
{
	bool SecondaryLaunchAvailable(bool bIs360)
	{
		return !(bIs360 && FVornicNewPortalStyle::IsVRShell());
	}

	bool CollaborationAvailable(const FVornicNewPortalItemData& Item)
	{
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
		const FString Guid = Item.SharedWithGuids.IsValidIndex(Index) ? Item.SharedWithGuids[Index] : FString();
		const bool bGroup = Item.SharedWithIsGroup.IsValidIndex(Index) && Item.SharedWithIsGroup[Index];
		if (!Item.bIsOwned || Guid.IsEmpty())
		{
			if (UWidget* Pill = PlainPill(Name, bGroup))
			{
				Box->AddChildToWrapBox(Pill);
			}
			continue;
		}
		UVornicNewPortalRemovablePill* Pill =
			CreateWidget<UVornicNewPortalRemovablePill>(Owner, UVornicNewPortalRemovablePill::StaticClass(), *FString::Printf(TEXT("%s%d"), *Prefix, Index));
		if (!Pill)
		{
			continue;
		}
		Pill->SetContact(Name, bGroup);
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
