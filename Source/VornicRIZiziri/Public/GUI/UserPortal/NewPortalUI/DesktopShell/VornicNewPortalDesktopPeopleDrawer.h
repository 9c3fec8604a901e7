// The people drawer: Contacts (search by name, All/Blocked, selection, Block, Delete, Unblock),
// Groups (selection, expansion, Delete, Edit, New) and Messages pages, and the chat page of one
// partner (day separators, bubbles held to copy, sending with an echo marked when it was not sent).
// Rows are named by their keys; actions leave as structured people actions.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalDesktopPeopleDrawer.generated.h"

class UButton;
class UEditableTextBox;
class UPanelWidget;
class UHorizontalBox;
class UScrollBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;
class UWidgetSwitcher;
class UVornicNewPortalIconButton;
class UVornicNewPortalTextButton;
enum class EVornicNewPortalIconButtonVariant : uint8;
enum class EVornicNewPortalTextButtonVariant : uint8;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicPeopleEvent, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicPeopleActionEvent, const FVornicNewPortalPeopleAction&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicPeopleUnreadChanged, bool);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopPeopleDrawer : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void SetData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
		const TArray<FVornicNewPortalConversation>& InConversations);
	// Opens the chat page of a partner's key and asks for the thread ("Chat.Opened").
	void OpenChat(const FString& Key);
	void RebuildChat();
	void AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message);
	// Marks the user's message of that number in the thread as not sent; false when it is not there.
	bool MarkMessageUnsent(const FString& Key, int32 LocalId);
	// A people action of the drawer that opens a modal on the root (raises OnPeopleEvent).
	void RaisePeopleEvent(const FString& Name, const FString& Payload) { OnPeopleEvent.Broadcast(Name, Payload); }

	// Contacts page.
	UFUNCTION()
	void HandleSearchChanged(const FText& Text);
	void SetShowBlocked(bool bBlocked);
	void ToggleContactSelected(const FString& Key);
	void ClearContactSelection();
	// Ask first (when the host confirms), then block or delete the selected contacts.
	void BlockSelectedContacts();
	void DeleteSelectedContacts();
	void UnblockContact(const FString& Key);
	// Groups page.
	void ToggleGroupSelected(const FString& Key);
	void ToggleGroupExpanded(const FString& Key);
	void DeleteSelectedGroups();
	void EditGroup(const FString& Key);
	// Tabs: 0 Contacts, 1 Groups, 2 Messages.
	void SelectTab(int32 Tab);
	// Chat page.
	UFUNCTION()
	void HandleChatCommitted(const FText& Text, ETextCommit::Type CommitType);
	// Echoes the trimmed text in the open thread and sends it; nothing for an empty text.
	void SendChatMessage(const FString& Text);
	void Back();

	FVornicPeopleEvent OnPeopleEvent;
	FVornicPeopleActionEvent OnPeopleAction;
	FVornicPeopleUnreadChanged OnUnreadChanged;
	TMap<FString, TArray<FVornicNewPortalChatMessage>> ChatHistories;
	// Number of each echoed message of the user's: (thread key, position in the thread).
	TMap<int32, TPair<FString, int32>> EchoedMessages;
	int32 NextLocalId = 1;
	FString OpenConversationKey;
	TFunction<void(const FString&, const FString&, const FString&, TFunction<void()>)> RequestConfirmation;
	TArray<FVornicNewPortalContact> Contacts;
	TArray<FVornicNewPortalGroup> Groups;
	TArray<FVornicNewPortalConversation> Conversations;
	int32 ActiveTab = 0;
	bool bShowBlocked = false;
	FString SearchText;
	TSet<FString> SelectedContacts;
	TSet<FString> SelectedGroups;
	TSet<FString> ExpandedGroups;
	// The rows the last rebuilds listed (keys), and the empty-state text shown instead ("" when rows).
	TArray<FString> ListedContactKeys;
	FString ContactsEmptyText;
	// Day separators and bubbles of the open thread as last built, in order ("day:" or "msg:" first).
	TArray<FString> BuiltChatLines;
	// The width the open thread's bubbles were wrapped at.
	float BuiltChatWrapWidth = 0.f;

	UPROPERTY(Transient)
	UVerticalBox* TabsRow = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* TabsBox = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* FilterSegmentsBox = nullptr;
	UPROPERTY(Transient)
	class USizeBox* ChatAvatarHolder = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* PageSwitcher = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ContactRowsBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ContactsFooterLabel = nullptr;
	UPROPERTY(Transient)
	UWidget* ContactsFooter = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* GroupRowsBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* GroupsFooterLabel = nullptr;
	UPROPERTY(Transient)
	UWidget* GroupsFooter = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ConversationRowsBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ChatNameText = nullptr;
	UPROPERTY(Transient)
	UScrollBox* ChatScroll = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ChatRowsBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* ChatInput = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SearchInput = nullptr;

protected:
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	FString DialogTitle() const override;
	float DialogWidth() const override { return 332.f; }
	bool IsDrawer() const override { return true; }
	float BackdropAlpha() const override { return 0.5f; }
	FLinearColor CardFill() const override;
	// The panel has no padding of its own: the header and the pages keep their distance to its edges.
	FMargin CardPadding() const override { return FMargin(0.f); }
	FMargin ContentPadding() const override { return FMargin(12.f, 0.f, 12.f, 12.f); }
	// "People" in the 15 heading and the outlined close button.
	void BuildHeader(UVerticalBox* Column) override;
	void BuildContent() override;

private:
	void RebuildTabs();
	void RebuildFilterSegments();
	void BuildContactsPage();
	void BuildGroupsPage();
	void BuildMessagesPage();
	void BuildChatPage();
	UWidget* BuildFooterBar(UTextBlock*& OutLabel, UHorizontalBox*& OutRow, const TCHAR* Name);
	// An 18 x 18 tick box, filled with a check when ticked.
	UWidget* BuildCheckbox(bool bChecked);
	UVornicNewPortalTextButton* NewDrawerButton(const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Variant, const FName& Glyph,
		int32 FontSize, TFunction<void()> Action);
	UVornicNewPortalTextButton* NewDangerButton(const TCHAR* Name, TFunction<void()> Action);
	UVornicNewPortalIconButton* NewDrawerIconButton(const FString& Name, const FName& Glyph, EVornicNewPortalIconButtonVariant Variant, float Size,
		float GlyphSize, const FString& Tooltip, TFunction<void()> Action);
	void RebuildContactRows();
	void RebuildGroupRows();
	void RebuildConversationRows();
	void UpdateSelectionFooters();
	void Raise(const FString& Action, const TArray<FString>& Keys, const FString& Text = FString(), int32 LocalId = 0);
	void Confirm(const FString& Title, const FString& Message, const FString& Label, TFunction<void()> Action);
	FString NameOfKey(const FString& Key) const;
	void SignalUnread();
	// A round initial, with a green dot in its corner while the person is online.
	UWidget* BuildAvatarDisc(const FString& Name, bool bOnline, float Size);
};
