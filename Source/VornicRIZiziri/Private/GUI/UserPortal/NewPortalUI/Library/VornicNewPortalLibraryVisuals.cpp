#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"

#include "Components/ButtonSlot.h"
#include "Components/TextBlock.h"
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
