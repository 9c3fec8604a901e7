#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopDetailModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Details"), TEXT("Details"));
}

void UVornicNewPortalDesktopDetailModal::BuildContent()
{
	NameText = AddLine(FString(), 14.f, FVornicNewPortalStyle::Text(), TEXT("Bold"), TEXT("DetailModalName"));
}

void UVornicNewPortalDesktopDetailModal::Show(const FVornicNewPortalItemData& InItem)
{
	Item = InItem;
	FullImage = nullptr;
	OpenDialog();
	if (NameText)
	{
		NameText->SetText(FText::FromString(Item.Name));
	}
}

void UVornicNewPortalDesktopDetailModal::SetSharedWith(const TArray<FString>& Names, const TArray<FString>& Guids, const TArray<bool>& IsGroup)
{
	Item.SharedWith = Names;
	Item.SharedWithGuids = Guids;
	Item.SharedWithIsGroup = IsGroup;
}

void UVornicNewPortalDesktopDetailModal::UpdateFavorite(const FVornicNewPortalItemData& InItem)
{
	if (IsShowingItem(InItem.Guid))
	{
		Item.bIsFavorite = InItem.bIsFavorite;
	}
}
