// The updates and news dialog: the release and article feed and the current changelog.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopUpdatesModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicUpdatesEvent, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopUpdatesModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// True: the updates list, false: the news list.
	void Open(bool bUpdates);
	void SetFeed(const TArray<FVornicNewPortalUpdateItem>& List);
	void SetChangelog(const FVornicNewPortalUpdateChangelog& InChangelog) { Changelog = InChangelog; }
	FVornicUpdatesEvent OnUpdatesEvent;
	TArray<FVornicNewPortalUpdateItem> Feed;
	FVornicNewPortalUpdateChangelog Changelog;
	bool bShowingUpdates = true;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 640.f; }
	void BuildContent() override;

private:
	void RebuildFeed();
	UPROPERTY(Transient)
	UVerticalBox* FeedBox = nullptr;
};
