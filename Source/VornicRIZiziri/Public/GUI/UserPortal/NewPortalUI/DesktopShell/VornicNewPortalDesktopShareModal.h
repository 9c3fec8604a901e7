// The portal's recipient picker, in three modes: share an item with contacts and groups, invite them
// to a session, or pick the one contact or group a new conversation starts with. Rows are picked by
// the people screens' row keys, so two people of one name stay apart; when sharing, Confirm waits
// until the item's current recipients were preselected (or their read failed), so an earlier
// recipient is never dropped by a confirm that came too early.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopShareModal.generated.h"

class UButton;
class UEditableTextBox;
class UHorizontalBox;
class UTextBlock;
class UVerticalBox;
class UVornicNewPortalToggle;
class UWidget;

// (item, contact row keys, group row keys, share back, offline)
// (kind "Contact" or "Group", row key)
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicShareMessage, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopShareModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open(const FVornicNewPortalItemData& InItem, EVornicNewPortalShareMode InMode);
	void SetPeople(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups);
	// The item's current recipients (row keys), ignored while closed or for another item. An empty
	// preselection also ends the wait (the read failed or nobody is signed in).
	void SetPreselected(const FString& ItemGuid, const TArray<FString>& ContactKeys, const TArray<FString>& GroupKeys, bool bInShareBack);
	EVornicNewPortalShareMode GetMode() const { return Mode; }

	// The user's operations (what a click, a typed search or a flipped option does).
	void SelectTab(uint8 Tab);
	UFUNCTION()
	void HandleSearchChanged(const FText& Text);
	void ClickContact(const FString& Key);
	void ClickGroup(const FString& Key);
	void SetShareBack(bool bOn);
	void SetOffline(bool bOn);
	void Confirm();
	bool CanConfirm() const;
	FString GetConfirmLabel() const;
	FString GetSummary() const;
	// The row keys the list shows now, in order.
	const TArray<FString>& GetShownKeys() const { return ShownKeys; }

	FOnVornicNewPortalShareRequested OnShareRequested;
	FOnVornicNewPortalShareRequested OnInviteRequested;
	FVornicShareMessage OnRecipientPicked;

	EVornicNewPortalShareMode Mode = EVornicNewPortalShareMode::Share;
	FVornicNewPortalItemData Item;
	TArray<FVornicNewPortalContact> Contacts;
	TArray<FVornicNewPortalGroup> Groups;
	uint8 ActiveTab = 0;
	FString SearchQuery;
	// Row keys in lower case.
	TSet<FString> SelectedContacts;
	TSet<FString> SelectedGroups;
	bool bHadRecipients = false;
	bool bShareBack = false;
	bool bOffline = false;
	// Share mode: Confirm waits for the item's current recipients.
	bool bAwaitingPreselection = false;

	UPROPERTY(Transient)
	UTextBlock* SubtitleText = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* TabsBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SearchInput = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* RowsBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* SummaryText = nullptr;
	UPROPERTY(Transient)
	class UVornicNewPortalTextButton* ConfirmButton = nullptr;
	UPROPERTY(Transient)
	UWidget* ShareOptionsRow = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* ShareBackToggle = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* OfflineToggle = nullptr;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override;
	// The card has no padding of its own: the header, lists and footer carry theirs, and the footer
	// band reaches the card's edges.
	FMargin CardPadding() const override { return FMargin(0.f); }
	float BackdropAlpha() const override { return 0.66f; }
	// 440 by 600 on the desktop; 640 by 356 on the compact shell, where the tick then gives it 70 %
	// of the window's height (at least 356).
	float DialogHeight() const override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	// The title over its subtitle, with an outlined close button.
	void BuildHeader(UVerticalBox* Column) override;
	void BuildContent() override;

private:
	void ApplyMode();
	void RebuildTabs();
	void RebuildRows();
	void RefreshShareOptions();
	void UpdateFooter();
	int32 RecipientCount() const;
	UWidget* BuildSearchField();
	UWidget* BuildOptionToggle(const FString& Title, const FString& Subtitle, UVornicNewPortalToggle*& OutToggle, TFunction<void(bool)> OnChanged);
	UWidget* BuildPickRow(const FString& Name, const FString& Title, const FString& Subtitle, UWidget* Leading, bool bSelected, bool bShowCheck,
		TFunction<void()> OnClick);
	UWidget* BuildContactAvatar(const FString& Name, bool bOnline);
	UWidget* BuildGroupTile();

	TArray<FString> ShownKeys;
};
