// The compact shell's people area: Contacts, Groups and Messages as cards behind a segmented
// control, and the chat with one partner as a fourth page. Rows are named by their keys; actions
// leave as structured people actions (block, delete, unblock, chat) or as named events for the
// modals the root opens (add contact, new or edited group, new message). The screen never calls a
// service and changes none of its lists for an action: the next people data shows the result.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalLandscapePeople.generated.h"

class UEditableTextBox;
class UHorizontalBox;
class UScrollBox;
class UTextBlock;
class UVerticalBox;
class UWidgetSwitcher;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicLandscapePeopleEvent, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicLandscapePeopleAction, const FVornicNewPortalPeopleAction&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicLandscapePeopleUnread, bool);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalLandscapePeople : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Page indexes: the three segments, then the chat.
	static constexpr int32 PageContacts = 0;
	static constexpr int32 PageGroups = 1;
	static constexpr int32 PageMessages = 2;
	static constexpr int32 PageChat = 3;

	// Replaces the lists (threads already held stay; a conversation with a preview and no thread
	// gets the preview as its first line) and rebuilds everything, the open chat included.
	void SetData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
		const TArray<FVornicNewPortalConversation>& InConversations);
	void RebuildSegments();
	void RebuildContactCards();
	void RebuildGroupCards();
	void RebuildConversationRows();
	// A press on a segment (0 Contacts, 1 Groups, 2 Messages): closes the chat and shows the page.
	void SelectSegment(int32 Tab);
	// The add button of the shell: "Contacts.Add", "Groups.New" or "Messages.New" after the segment.
	void TriggerAddForActiveTab();
	// The label and glyph of the shell's add button for the active segment.
	FString AddLabelForActiveTab() const;
	FName AddIconForActiveTab() const;
	// Card actions, as their buttons and taps do them.
	void TapContact(const FString& Key);
	void BlockContact(const FString& Key);
	void DeleteContact(const FString& Key);
	void UnblockContact(const FString& Key);
	void TapGroup(const FString& Key);

	// Chat page.
	void OpenChat(const FString& Key);
	void Back();
	void RebuildChat();
	void SetChatHistory(const FString& Key, const TArray<FVornicNewPortalChatMessage>& Messages);
	void AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message);
	// Echoes the input's trimmed text in the open thread, clears the input and sends it.
	void SendChatMessage();
	UFUNCTION()
	void HandleChatCommitted(const FText& Text, ETextCommit::Type CommitType);
	// Marks the user's message of that number in the thread as not sent; false when it is not there.
	bool MarkMessageUnsent(const FString& Key, int32 LocalId);
	bool IsChatOpen() const { return !ActiveChatKey.IsEmpty(); }
	// The bubbles wrap this much narrower than the thread box.
	static constexpr float ChatBubbleReserve = 114.f;

	FVornicLandscapePeopleEvent OnPeopleEvent;
	FVornicLandscapePeopleAction OnPeopleAction;
	FSimpleMulticastDelegate OnContextChanged;
	FVornicLandscapePeopleUnread OnUnreadChanged;
	// Asks the host to confirm (title, message, confirm label, on confirm); unbound runs at once.
	TFunction<void(const FString&, const FString&, const FString&, TFunction<void()>)> RequestConfirmation;

	TArray<FVornicNewPortalContact> Contacts;
	TArray<FVornicNewPortalGroup> Groups;
	TArray<FVornicNewPortalConversation> Conversations;
	TMap<FString, TArray<FVornicNewPortalChatMessage>> ChatHistories;
	int32 ActiveTab = PageContacts;
	FString ActiveChatKey;
	// Number of each echoed message of the user's: (thread key, position in the thread).
	TMap<int32, TPair<FString, int32>> EchoedMessages;
	int32 NextLocalId = 1;

	// What the last rebuilds showed, for finders: rows of two cards (keys, "" for an empty cell),
	// conversation keys in order, and the thread's lines ("day:" or "msg:" first).
	TArray<TPair<FString, FString>> ContactCardRows;
	TArray<TPair<FString, FString>> GroupCardRows;
	TArray<FString> ListedConversationKeys;
	TArray<FString> BuiltChatLines;
	bool bMessagesDotShown = false;

	UPROPERTY(Transient)
	UHorizontalBox* SegmentsBox = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* PageSwitcher = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ContactCardsBox = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* GroupCardsBox = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ConversationRowsBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ChatNameText = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ChatAvatarHolder = nullptr;
	UPROPERTY(Transient)
	UScrollBox* ChatScroll = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ChatRowsBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* ChatInput = nullptr;

protected:
	void BuildLayout() override;

private:
	UWidget* BuildChatPage();
	UWidget* BuildAvatarDisc(const FString& Name, bool bOnline, float Size);
	UWidget* BuildCardButton(UWidget* Content, TFunction<void()> OnTap, TArray<UWidget*> Actions);
	void LayoutTwoColumns(UVerticalBox* Box, const TArray<UWidget*>& Cards);
	void Raise(const FString& Action, const TArray<FString>& Keys, const FString& Text = FString(), int32 LocalId = 0);
	void Confirm(const FString& Title, const FString& Message, const FString& Label, TFunction<void()> Action);
	FString NameOfKey(const FString& Key) const;
	FVornicNewPortalConversation* FindConversation(const FString& Key);
	void SignalUnread();
	void ShowPage(int32 Page);
};
