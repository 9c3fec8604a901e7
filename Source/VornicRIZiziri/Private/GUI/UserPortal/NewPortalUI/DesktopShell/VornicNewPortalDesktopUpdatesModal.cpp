#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopUpdatesModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("UpdatesAndNews"), TEXT("Updates & News"));
}

void UVornicNewPortalDesktopUpdatesModal::BuildContent()
{
	FeedBox = NewWidget<UVerticalBox>(TEXT("UpdatesFeed"));
	AddTo(ContentBox, FeedBox);
	RebuildFeed();
}

void UVornicNewPortalDesktopUpdatesModal::Open(bool bUpdates)
{
	bShowingUpdates = bUpdates;
	OpenDialog();
	RebuildFeed();
}

void UVornicNewPortalDesktopUpdatesModal::SetFeed(const TArray<FVornicNewPortalUpdateItem>& List)
{
	Feed = List;
	RebuildFeed();
}

void UVornicNewPortalDesktopUpdatesModal::RebuildFeed()
{
	if (!FeedBox)
	{
		return;
	}
	FeedBox->ClearChildren();
	int32 Index = 0;
	for (const FVornicNewPortalUpdateItem& Entry : Feed)
	{
		UVerticalBox* Row = NewWidget<UVerticalBox>(*FString::Printf(TEXT("UpdatesFeedRow%d"), Index++));
		if (!Row)
		{
			continue;
		}
		AddTo(Row, NewText(Entry.Title, 13.f, FVornicNewPortalStyle::Text(), TEXT("Bold")));
		AddTo(Row, NewText(Entry.Date, 11.f, FVornicNewPortalStyle::Text5()));
		if (!Entry.Description.IsEmpty())
		{
			UTextBlock* Description = NewText(Entry.Description, 12.f, FVornicNewPortalStyle::Text3());
			if (Description)
			{
				Description->SetAutoWrapText(true);
			}
			AddTo(Row, Description, HAlign_Fill, VAlign_Top, FMargin(0.f, 4.f, 0.f, 0.f));
		}
		AddTo(FeedBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 14.f));
	}
}
