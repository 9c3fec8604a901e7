#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/ScrollBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"

namespace VornicPeopleDrawer
{
	constexpr int64 TicksPerDay = 864000000000LL;

	FDateTime LocalNow()
	{
		const FDateTime Utc = FDateTime::UtcNow();
		return Utc + FTimespan::FromSeconds(double(FPlatformTime::LocalOffsetSecondsAt(Utc.GetTicks())));
	}

	FString Count(const TCHAR* Key, const TCHAR* Default, int32 N)
	{
		return VornicNewPortalLoc(Key, Default).Replace(TEXT("{0}"), *FString::FromInt(N));
	}

	FString Named(const TCHAR* Key, const TCHAR* Default, const FString& Name)
	{
		return VornicNewPortalLoc(Key, Default).Replace(TEXT("{0}"), *Name);
	}
}

FString UVornicNewPortalDesktopPeopleDrawer::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("People"), TEXT("People"));
}

void UVornicNewPortalDesktopPeopleDrawer::Raise(const FString& Action, const TArray<FString>& Keys, const FString& Text, int32 LocalId)
{
	FVornicNewPortalPeopleAction Event;
	Event.Action = Action;
	Event.Keys = Keys;
	Event.Text = Text;
	Event.LocalId = LocalId;
	OnPeopleAction.Broadcast(Event);
}

void UVornicNewPortalDesktopPeopleDrawer::Confirm(const FString& Title, const FString& Message, const FString& Label, TFunction<void()> Action)
{
	if (RequestConfirmation)
	{
		RequestConfirmation(Title, Message, Label, MoveTemp(Action));
	}
	else
	{
		Action();
	}
}

FString UVornicNewPortalDesktopPeopleDrawer::NameOfKey(const FString& Key) const
{
	for (const FVornicNewPortalContact& Contact : Contacts)
	{
		if (Contact.Key == Key)
		{
			return Contact.Name;
		}
	}
	for (const FVornicNewPortalConversation& Conversation : Conversations)
	{
		if (Conversation.Key == Key)
		{
			return Conversation.Name;
		}
	}
	for (const FVornicNewPortalGroup& Group : Groups)
	{
		if (Group.Key == Key)
		{
			return Group.Name;
		}
	}
	return FString();
}

void UVornicNewPortalDesktopPeopleDrawer::SignalUnread()
{
	OnUnreadMessagesChanged.Broadcast(VornicNewPortalHasUnread(Conversations));
}

UButton* UVornicNewPortalDesktopPeopleDrawer::RowButton(UPanelWidget* Parent, const FString& Label, TFunction<void()> Action)
{
	UButton* Button = NewWidget<UButton>();
	Button->AddChild(NewText(Label, 11.f, FVornicNewPortalStyle::Text2()));
	StyleButton(Button, FLinearColor::Transparent, 10.f, FVornicNewPortalStyle::Border(0.08f), 1.f);
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Action = MoveTemp(Action)]()
	{
		if (WeakThis.IsValid())
		{
			Action();
		}
	});
	if (Parent)
	{
		AddTo(Parent, Button, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
	}
	return Button;
}

UWidget* UVornicNewPortalDesktopPeopleDrawer::BuildAvatarDisc(const FString& Name, bool bOnline, float Size)
{
	UBorder* Disc = NewRoundedBorder(FVornicNewPortalStyle::AvatarBg(), Size / 2.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(0.f));
	Disc->SetHorizontalAlignment(HAlign_Center);
	Disc->SetVerticalAlignment(VAlign_Center);
	Disc->SetContent(NewText(Name.Left(1).ToUpper(), 12.f, FVornicNewPortalStyle::Text3(), TEXT("Bold")));
	if (bOnline)
	{
		Disc->SetContentColorAndOpacity(FLinearColor::White);
		Disc->SetToolTipText(FText::FromString(VornicNewPortalLoc(TEXT("Online"), TEXT("Online"))));
	}
	return Disc;
}

void UVornicNewPortalDesktopPeopleDrawer::BuildContent()
{
	TabsBox = NewWidget<UHorizontalBox>(TEXT("PeopleTabs"));
	AddTo(ContentBox, TabsBox);
	PageSwitcher = NewWidget<UWidgetSwitcher>(TEXT("PeoplePages"));
	AddTo(ContentBox, PageSwitcher, HAlign_Fill, VAlign_Fill, FMargin(0.f, 8.f, 0.f, 0.f), 1.f);
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);

	// 0 Contacts.
	UVerticalBox* ContactsPage = NewWidget<UVerticalBox>();
	SearchInput = NewWidget<UEditableTextBox>(TEXT("PeopleSearch"));
	SearchInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("SearchContacts"), TEXT("Search contacts"))));
	SearchInput->SetWidgetStyle(FVornicNewPortalStyle::FieldStyle(11.f, FVornicNewPortalStyle::Text2(), FVornicNewPortalStyle::Text2()));
	SearchInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopPeopleDrawer::HandleSearchChanged);
	UBorder* SearchFrame = NewRoundedBorder(FVornicNewPortalStyle::Surface2(), 10.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(12.f, 8.f),
		TEXT("PeopleSearchFrame"));
	UHorizontalBox* SearchRow = NewWidget<UHorizontalBox>();
	if (SearchFrame && SearchRow)
	{
		SearchFrame->SetContent(SearchRow);
		AddTo(SearchRow, NewIcon(TEXT("search"), 14.f, FVornicNewPortalStyle::Text7()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
		AddTo(SearchRow, SearchInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddTo(ContactsPage, SearchFrame);
	}
	else
	{
		AddTo(ContactsPage, SearchInput);
	}
	UHorizontalBox* ContactTools = NewWidget<UHorizontalBox>();
	RowButton(ContactTools, VornicNewPortalLoc(TEXT("AddContactNP"), TEXT("Add contact")), [this]() { RaisePeopleEvent(TEXT("Contacts.Add"), FString()); });
	RowButton(ContactTools, VornicNewPortalLoc(TEXT("AllNP"), TEXT("All")), [this]() { SetShowBlocked(false); });
	RowButton(ContactTools, VornicNewPortalLoc(TEXT("BlockedTab"), TEXT("Blocked")), [this]() { SetShowBlocked(true); });
	AddTo(ContactsPage, ContactTools, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f));
	UScrollBox* ContactScroll = NewWidget<UScrollBox>();
	ContactRowsBox = NewWidget<UVerticalBox>(TEXT("PeopleContactRows"));
	ContactScroll->AddChild(ContactRowsBox);
	AddTo(ContactsPage, ContactScroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	UHorizontalBox* ContactsBar = NewWidget<UHorizontalBox>(TEXT("PeopleContactsFooter"));
	ContactsFooterLabel = NewText(FString(), 11.f, FVornicNewPortalStyle::Text3(), TEXT("Bold"));
	AddTo(ContactsBar, ContactsFooterLabel, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	RowButton(ContactsBar, VornicNewPortalLoc(TEXT("Clear"), TEXT("Clear")), [this]() { ClearContactSelection(); });
	RowButton(ContactsBar, VornicNewPortalLoc(TEXT("Block"), TEXT("Block")), [this]() { BlockSelectedContacts(); });
	RowButton(ContactsBar, VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), [this]() { DeleteSelectedContacts(); });
	ContactsFooter = ContactsBar;
	AddTo(ContactsPage, ContactsBar);
	PageSwitcher->AddChild(ContactsPage);

	// 1 Groups.
	UVerticalBox* GroupsPage = NewWidget<UVerticalBox>();
	RowButton(GroupsPage, VornicNewPortalLoc(TEXT("NewGroup"), TEXT("New group")), [this]() { RaisePeopleEvent(TEXT("Groups.New"), FString()); });
	UScrollBox* GroupScroll = NewWidget<UScrollBox>();
	GroupRowsBox = NewWidget<UVerticalBox>(TEXT("PeopleGroupRows"));
	GroupScroll->AddChild(GroupRowsBox);
	AddTo(GroupsPage, GroupScroll, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f), 1.f);
	UHorizontalBox* GroupsBar = NewWidget<UHorizontalBox>(TEXT("PeopleGroupsFooter"));
	GroupsFooterLabel = NewText(FString(), 11.f, FVornicNewPortalStyle::Text3(), TEXT("Bold"));
	AddTo(GroupsBar, GroupsFooterLabel, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	RowButton(GroupsBar, VornicNewPortalLoc(TEXT("Clear"), TEXT("Clear")), [this]()
	{
		SelectedGroups.Reset();
		RebuildGroupRows();
	});
	RowButton(GroupsBar, VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), [this]() { DeleteSelectedGroups(); });
	GroupsFooter = GroupsBar;
	AddTo(GroupsPage, GroupsBar);
	PageSwitcher->AddChild(GroupsPage);

	// 2 Messages.
	UVerticalBox* MessagesPage = NewWidget<UVerticalBox>();
	RowButton(MessagesPage, VornicNewPortalLoc(TEXT("NewMessage"), TEXT("New message")), [this]() { RaisePeopleEvent(TEXT("Messages.New"), FString()); });
	UScrollBox* ConversationScroll = NewWidget<UScrollBox>();
	ConversationRowsBox = NewWidget<UVerticalBox>(TEXT("PeopleConversationRows"));
	ConversationScroll->AddChild(ConversationRowsBox);
	AddTo(MessagesPage, ConversationScroll, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f), 1.f);
	PageSwitcher->AddChild(MessagesPage);

	// 3 Chat.
	UVerticalBox* ChatPage = NewWidget<UVerticalBox>();
	UHorizontalBox* ChatHeader = NewWidget<UHorizontalBox>();
	RowButton(ChatHeader, VornicNewPortalLoc(TEXT("Back"), TEXT("Back")), [this]() { Back(); });
	ChatNameText = NewText(FString(), 12.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"), TEXT("PeopleChatName"));
	AddTo(ChatHeader, ChatNameText, HAlign_Fill, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f), 1.f);
	AddTo(ChatPage, ChatHeader);
	ChatScroll = NewWidget<UScrollBox>(TEXT("PeopleChatScroll"));
	ChatRowsBox = NewWidget<UVerticalBox>(TEXT("PeopleChatRows"));
	ChatScroll->AddChild(ChatRowsBox);
	AddTo(ChatPage, ChatScroll, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f), 1.f);
	UHorizontalBox* InputBar = NewWidget<UHorizontalBox>();
	ChatInput = NewWidget<UEditableTextBox>(TEXT("PeopleChatInput"));
	ChatInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("MessageHint"), TEXT("Message\u2026"))));
	ChatInput->SetWidgetStyle(FVornicNewPortalStyle::FieldStyle(11.f, FVornicNewPortalStyle::Text2(), FVornicNewPortalStyle::Text2()));
	ChatInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopPeopleDrawer::HandleChatCommitted);
	AddTo(InputBar, ChatInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	RowButton(InputBar, VornicNewPortalLoc(TEXT("Send"), TEXT("Send")), [this]()
	{
		if (ChatInput)
		{
			SendChatMessage(ChatInput->GetText().ToString());
		}
	});
	AddTo(ChatPage, InputBar);
	PageSwitcher->AddChild(ChatPage);

	RebuildTabs();
	RebuildContactRows();
	RebuildGroupRows();
	RebuildConversationRows();
	if (!OpenConversationKey.IsEmpty())
	{
		PageSwitcher->SetActiveWidgetIndex(3);
		RebuildChat();
	}
}

void UVornicNewPortalDesktopPeopleDrawer::SetData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
	const TArray<FVornicNewPortalConversation>& InConversations)
{
	Contacts = InContacts;
	Groups = InGroups;
	Conversations = InConversations;
	for (const FVornicNewPortalConversation& Conversation : Conversations)
	{
		if (!Conversation.Preview.IsEmpty() && !ChatHistory.Contains(Conversation.Key))
		{
			FVornicNewPortalChatMessage Seed;
			Seed.Text = Conversation.Preview;
			Seed.TimeText = Conversation.TimeText;
			ChatHistory.Add(Conversation.Key, {Seed});
		}
	}
	if (PageSwitcher)
	{
		RebuildContactRows();
		RebuildGroupRows();
		RebuildConversationRows();
		RebuildTabs();
	}
	SignalUnread();
}

void UVornicNewPortalDesktopPeopleDrawer::SelectTab(int32 Tab)
{
	ActiveTab = FMath::Clamp(Tab, 0, 2);
	OpenConversationKey.Reset();
	if (PageSwitcher)
	{
		PageSwitcher->SetActiveWidgetIndex(ActiveTab);
	}
	if (TabsBox)
	{
		TabsBox->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	}
	RebuildTabs();
}

void UVornicNewPortalDesktopPeopleDrawer::RebuildTabs()
{
	if (!TabsBox)
	{
		return;
	}
	TabsBox->ClearChildren();
	const TCHAR* Keys[] = {TEXT("Contacts"), TEXT("Groups"), TEXT("Messages")};
	for (int32 Tab = 0; Tab < 3; ++Tab)
	{
		FString Label = VornicNewPortalLoc(Keys[Tab], Keys[Tab]);
		if (Tab == 2 && VornicNewPortalHasUnread(Conversations))
		{
			Label += TEXT(" \u2022");
		}
		UButton* Button = RowButton(TabsBox, Label, [this, Tab]() { SelectTab(Tab); });
		StyleButton(Button, Tab == ActiveTab ? FVornicNewPortalStyle::AccentA(0.18f) : FLinearColor::Transparent, 8.f);
	}
}

void UVornicNewPortalDesktopPeopleDrawer::HandleSearchChanged(const FText& Text)
{
	SearchText = Text.ToString().TrimStartAndEnd();
	RebuildContactRows();
}

void UVornicNewPortalDesktopPeopleDrawer::SetShowBlocked(bool bBlocked)
{
	if (bShowBlocked != bBlocked)
	{
		bShowBlocked = bBlocked;
		RebuildContactRows();
	}
}

void UVornicNewPortalDesktopPeopleDrawer::RebuildContactRows()
{
	ListedContactKeys.Reset();
	ContactsEmptyText.Reset();
	for (const FVornicNewPortalContact& Contact : Contacts)
	{
		// The search looks at names only, not at e-mails or second lines.
		if (Contact.bBlocked == bShowBlocked && (SearchText.IsEmpty() || Contact.Name.Contains(SearchText, ESearchCase::IgnoreCase)))
		{
			ListedContactKeys.Add(Contact.Key);
		}
	}
	if (ListedContactKeys.Num() == 0)
	{
		ContactsEmptyText = bShowBlocked ? VornicNewPortalLoc(TEXT("NoBlockedContacts"), TEXT("No blocked contacts"))
										 : VornicNewPortalLoc(TEXT("NoContactsFound"), TEXT("No contacts found"));
	}
	if (!ContactRowsBox)
	{
		UpdateSelectionFooters();
		return;
	}
	ContactRowsBox->ClearChildren();
	if (!ContactsEmptyText.IsEmpty())
	{
		AddTo(ContactRowsBox, NewText(ContactsEmptyText, 12.f, FVornicNewPortalStyle::Text5(), TEXT("Bold")), HAlign_Center, VAlign_Fill,
			FMargin(0.f, 40.f, 0.f, 10.f));
	}
	for (const FVornicNewPortalContact& Contact : Contacts)
	{
		if (!ListedContactKeys.Contains(Contact.Key))
		{
			continue;
		}
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		const FString Key = Contact.Key;
		if (!Contact.bBlocked)
		{
			RowButton(Row, SelectedContacts.Contains(Key) ? TEXT("\u2611") : TEXT("\u2610"), [this, Key]() { ToggleContactSelected(Key); });
		}
		AddTo(Row, BuildAvatarDisc(Contact.Name, Contact.bOnline, 34.f), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		AddTo(Texts, NewText(Contact.Name, 12.f, Contact.bBlocked ? FVornicNewPortalStyle::Text4() : FVornicNewPortalStyle::Text2(), TEXT("Bold")));
		AddTo(Texts, NewText(Contact.bBlocked ? VornicNewPortalLoc(TEXT("BLOCKED"), TEXT("BLOCKED")) : Contact.Subtitle, 10.f,
			Contact.bBlocked ? FVornicNewPortalStyle::Red() : FVornicNewPortalStyle::Text6()));
		AddTo(Row, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		if (Contact.bBlocked)
		{
			RowButton(Row, VornicNewPortalLoc(TEXT("Unblock"), TEXT("Unblock")), [this, Key]() { UnblockContact(Key); });
		}
		else
		{
			RowButton(Row, VornicNewPortalLoc(TEXT("SendMessage"), TEXT("Send message")), [this, Key]() { OpenChat(Key); });
		}
		AddTo(ContactRowsBox, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));
	}
	UpdateSelectionFooters();
}

void UVornicNewPortalDesktopPeopleDrawer::UpdateSelectionFooters()
{
	auto Apply = [](UWidget* Footer, UTextBlock* Label, int32 Count)
	{
		if (Footer)
		{
			Footer->SetVisibility(Count > 0 ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
		}
		if (Label)
		{
			Label->SetText(FText::FromString(VornicPeopleDrawer::Count(TEXT("SelectedCount"), TEXT("{0} selected"), Count)));
		}
	};
	Apply(ContactsFooter, ContactsFooterLabel, SelectedContacts.Num());
	Apply(GroupsFooter, GroupsFooterLabel, SelectedGroups.Num());
}

void UVornicNewPortalDesktopPeopleDrawer::ToggleContactSelected(const FString& Key)
{
	if (SelectedContacts.Contains(Key))
	{
		SelectedContacts.Remove(Key);
	}
	else
	{
		SelectedContacts.Add(Key);
	}
	RebuildContactRows();
}

void UVornicNewPortalDesktopPeopleDrawer::ClearContactSelection()
{
	SelectedContacts.Reset();
	RebuildContactRows();
}

void UVornicNewPortalDesktopPeopleDrawer::BlockSelectedContacts()
{
	const TArray<FString> Keys = SelectedContacts.Array();
	if (Keys.Num() == 0)
	{
		return;
	}
	const bool bOne = Keys.Num() == 1;
	const FString Title = bOne ? VornicNewPortalLoc(TEXT("BlockContact"), TEXT("Block contact?")) : VornicNewPortalLoc(TEXT("BlockContacts"), TEXT("Block contacts?"));
	const FString Message = bOne
		? VornicPeopleDrawer::Named(TEXT("BlockContactMessage"), TEXT("This will block \"{0}\". They move to your Blocked list and can't message you."), NameOfKey(Keys[0]))
		: VornicPeopleDrawer::Count(TEXT("BlockContactsMessage"), TEXT("This will block {0} contacts. They move to your Blocked list and can't message you."),
			  Keys.Num());
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
	Confirm(Title, Message, VornicNewPortalLoc(TEXT("Block"), TEXT("Block")), [WeakThis, Keys]()
	{
		UVornicNewPortalDesktopPeopleDrawer* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		Self->Raise(TEXT("Contacts.Block"), Keys);
		for (FVornicNewPortalContact& Contact : Self->Contacts)
		{
			Contact.bBlocked = Contact.bBlocked || Keys.Contains(Contact.Key);
		}
		Self->SelectedContacts.Reset();
		Self->RebuildContactRows();
	});
}

void UVornicNewPortalDesktopPeopleDrawer::DeleteSelectedContacts()
{
	const TArray<FString> Keys = SelectedContacts.Array();
	if (Keys.Num() == 0)
	{
		return;
	}
	const bool bOne = Keys.Num() == 1;
	const FString Title = bOne ? VornicNewPortalLoc(TEXT("DeleteContact"), TEXT("Delete contact?")) : VornicNewPortalLoc(TEXT("DeleteContacts"), TEXT("Delete contacts?"));
	const FString Message = bOne
		? VornicPeopleDrawer::Named(TEXT("RemoveContactMessage"), TEXT("This will remove \"{0}\" from your contacts. This action can't be undone."), NameOfKey(Keys[0]))
		: VornicPeopleDrawer::Count(TEXT("RemoveContactsMessage"), TEXT("This will remove {0} contacts. This action can't be undone."), Keys.Num());
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
	Confirm(Title, Message, VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), [WeakThis, Keys]()
	{
		UVornicNewPortalDesktopPeopleDrawer* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		Self->Raise(TEXT("Contacts.Delete"), Keys);
		Self->Contacts.RemoveAll([&Keys](const FVornicNewPortalContact& Contact) { return !Contact.bBlocked && Keys.Contains(Contact.Key); });
		Self->SelectedContacts.Reset();
		Self->RebuildContactRows();
	});
}

void UVornicNewPortalDesktopPeopleDrawer::UnblockContact(const FString& Key)
{
	Raise(TEXT("Contacts.Unblock"), {Key});
	Contacts.RemoveAll([&Key](const FVornicNewPortalContact& Contact) { return Contact.bBlocked && Contact.Key == Key; });
	RebuildContactRows();
}

void UVornicNewPortalDesktopPeopleDrawer::ToggleGroupSelected(const FString& Key)
{
	if (SelectedGroups.Contains(Key))
	{
		SelectedGroups.Remove(Key);
	}
	else
	{
		SelectedGroups.Add(Key);
	}
	RebuildGroupRows();
}

void UVornicNewPortalDesktopPeopleDrawer::ToggleGroupExpanded(const FString& Key)
{
	if (ExpandedGroups.Contains(Key))
	{
		ExpandedGroups.Remove(Key);
	}
	else
	{
		ExpandedGroups.Add(Key);
	}
	RebuildGroupRows();
}

void UVornicNewPortalDesktopPeopleDrawer::EditGroup(const FString& Key)
{
	// The root opens the group modal by the group's name; the modal hands back keys.
	RaisePeopleEvent(TEXT("Groups.Edit"), NameOfKey(Key));
}

void UVornicNewPortalDesktopPeopleDrawer::DeleteSelectedGroups()
{
	const TArray<FString> Keys = SelectedGroups.Array();
	if (Keys.Num() == 0)
	{
		return;
	}
	const bool bOne = Keys.Num() == 1;
	const FString Title = bOne ? VornicNewPortalLoc(TEXT("DeleteGroup"), TEXT("Delete group?")) : VornicNewPortalLoc(TEXT("DeleteGroups"), TEXT("Delete groups?"));
	const FString Message = bOne
		? VornicPeopleDrawer::Named(TEXT("DeleteGroupMessage"), TEXT("This will delete the group \"{0}\". Its members are not removed from your contacts."),
			  NameOfKey(Keys[0]))
		: VornicPeopleDrawer::Count(TEXT("DeleteGroupsMessage"), TEXT("This will delete {0} groups. Their members are not removed from your contacts."), Keys.Num());
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
	Confirm(Title, Message, VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), [WeakThis, Keys]()
	{
		UVornicNewPortalDesktopPeopleDrawer* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		Self->Raise(TEXT("Groups.Delete"), Keys);
		Self->Groups.RemoveAll([&Keys](const FVornicNewPortalGroup& Group) { return Keys.Contains(Group.Key); });
		Self->SelectedGroups.Reset();
		Self->RebuildGroupRows();
	});
}

void UVornicNewPortalDesktopPeopleDrawer::RebuildGroupRows()
{
	if (!GroupRowsBox)
	{
		UpdateSelectionFooters();
		return;
	}
	GroupRowsBox->ClearChildren();
	for (const FVornicNewPortalGroup& Group : Groups)
	{
		const FString Key = Group.Key;
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		RowButton(Row, SelectedGroups.Contains(Key) ? TEXT("\u2611") : TEXT("\u2610"), [this, Key]() { ToggleGroupSelected(Key); });
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		AddTo(Texts, NewText(Group.Name, 12.f, FVornicNewPortalStyle::Text2(), TEXT("Bold")));
		AddTo(Texts, NewText(VornicPeopleDrawer::Count(TEXT("MembersCount"), TEXT("{0} members"), Group.MemberCount), 10.f, FVornicNewPortalStyle::Text6()));
		AddTo(Row, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		const bool bOpen = ExpandedGroups.Contains(Key);
		RowButton(Row, bOpen ? VornicNewPortalLoc(TEXT("HideMembers"), TEXT("Hide members")) : VornicNewPortalLoc(TEXT("ShowMembers"), TEXT("Show members")),
			[this, Key]() { ToggleGroupExpanded(Key); });
		RowButton(Row, VornicNewPortalLoc(TEXT("EditGroupNP"), TEXT("Edit group")), [this, Key]() { EditGroup(Key); });
		AddTo(GroupRowsBox, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));
		if (bOpen)
		{
			UVerticalBox* MembersBox = NewWidget<UVerticalBox>();
			if (Group.Members.Num() == 0)
			{
				AddTo(MembersBox, NewText(VornicNewPortalLoc(TEXT("NoMembersInGroup"), TEXT("No members yet")), 11.f, FVornicNewPortalStyle::Text6()));
			}
			for (const FString& MemberName : Group.Members)
			{
				AddTo(MembersBox, NewText(MemberName, 11.f, FVornicNewPortalStyle::Text4()));
			}
			AddTo(GroupRowsBox, MembersBox, HAlign_Fill, VAlign_Fill, FMargin(56.f, 2.f, 12.f, 8.f));
		}
	}
	UpdateSelectionFooters();
}

void UVornicNewPortalDesktopPeopleDrawer::RebuildConversationRows()
{
	if (!ConversationRowsBox)
	{
		return;
	}
	ConversationRowsBox->ClearChildren();
	for (const FVornicNewPortalConversation& Conversation : Conversations)
	{
		const FString Key = Conversation.Key;
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		AddTo(Row, BuildAvatarDisc(Conversation.Name, false, 38.f), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		AddTo(Texts, NewText(Conversation.Name + (Conversation.TimeText.IsEmpty() ? FString() : TEXT("  ") + Conversation.TimeText), 12.f,
			FVornicNewPortalStyle::Text2(), TEXT("Bold")));
		AddTo(Texts, NewText(Conversation.Preview, 10.f, FVornicNewPortalStyle::Text6()));
		AddTo(Row, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		RowButton(Row, Conversation.MessageCount > 0 ? FString::FromInt(Conversation.MessageCount) : VornicNewPortalLoc(TEXT("Open"), TEXT("Open")),
			[this, Key]() { OpenChat(Key); });
		AddTo(ConversationRowsBox, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));
	}
}

void UVornicNewPortalDesktopPeopleDrawer::OpenChat(const FString& Key)
{
	OpenConversationKey = Key;
	ActiveTab = 2;
	for (FVornicNewPortalConversation& Conversation : Conversations)
	{
		if (Conversation.Key == Key)
		{
			Conversation.MessageCount = 0;
		}
	}
	OpenDialog();
	if (ChatNameText)
	{
		ChatNameText->SetText(FText::FromString(NameOfKey(Key)));
	}
	if (PageSwitcher)
	{
		PageSwitcher->SetActiveWidgetIndex(3);
	}
	if (TabsBox)
	{
		TabsBox->SetVisibility(ESlateVisibility::Collapsed);
	}
	RebuildChat();
	RebuildConversationRows();
	SignalUnread();
	Raise(TEXT("Chat.Opened"), {Key});
}

void UVornicNewPortalDesktopPeopleDrawer::Back()
{
	OpenConversationKey.Reset();
	SelectTab(2);
}

void UVornicNewPortalDesktopPeopleDrawer::RebuildChat()
{
	BuiltChatLines.Reset();
	const TArray<FVornicNewPortalChatMessage>* Thread = ChatHistory.Find(OpenConversationKey);
	if (ChatRowsBox)
	{
		ChatRowsBox->ClearChildren();
	}
	if (!Thread)
	{
		return;
	}
	const FDateTime Now = VornicPeopleDrawer::LocalNow();
	int64 LastDay = 0;
	for (const FVornicNewPortalChatMessage& Message : *Thread)
	{
		if (Message.Time != FDateTime())
		{
			const int64 Day = (Message.Time.GetTicks() / VornicPeopleDrawer::TicksPerDay) * VornicPeopleDrawer::TicksPerDay;
			if (Day != LastDay)
			{
				LastDay = Day;
				const FString Label = ChatDayLabel(Message.Time, Now);
				BuiltChatLines.Add(TEXT("day:") + Label);
				if (ChatRowsBox)
				{
					AddTo(ChatRowsBox, NewMonoText(Label, 9.f, FVornicNewPortalStyle::Text6()), HAlign_Center, VAlign_Fill, FMargin(0.f, 4.f, 0.f, 10.f));
				}
			}
		}
		BuiltChatLines.Add(TEXT("msg:") + Message.Text);
		if (!ChatRowsBox)
		{
			continue;
		}
		UBorder* Bubble = NewRoundedBorder(Message.bMine ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Surface3(), 12.f,
			Message.bMine ? FLinearColor::Transparent : FVornicNewPortalStyle::Border(0.1f), Message.bMine ? 0.f : 1.f, FMargin(11.f, 7.f));
		UVerticalBox* Inner = NewWidget<UVerticalBox>();
		UTextBlock* Body = NewText(Message.Text, 12.f, Message.bMine ? FVornicNewPortalStyle::OnAccent() : FVornicNewPortalStyle::Text1());
		Body->SetAutoWrapText(true);
		AddTo(Inner, Body);
		FString Meta = ChatTimeLabel(Message);
		if (Message.bUnsent)
		{
			Meta += TEXT("  ") + VornicNewPortalLoc(TEXT("NotSent"), TEXT("Not sent"));
		}
		AddTo(Inner, NewText(Meta, 9.f, Message.bUnsent ? FVornicNewPortalStyle::Red() : FVornicNewPortalStyle::Text6()));
		Bubble->SetContent(Inner);
		UVornicNewPortalLongPress* Hold = CreateWidget<UVornicNewPortalLongPress>(this, UVornicNewPortalLongPress::StaticClass());
		if (!Hold)
		{
			continue;
		}
		Hold->Content = Bubble;
		const FString Text = Message.Text;
		Hold->OnLongPress.AddWeakLambda(this, [this, Text]() { Raise(TEXT("Chat.Copy"), {}, Text); });
		AddTo(ChatRowsBox, Hold, Message.bMine ? HAlign_Right : HAlign_Left, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));
	}
	if (ChatScroll)
	{
		ChatScroll->ScrollToEnd();
	}
}

void UVornicNewPortalDesktopPeopleDrawer::AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message)
{
	ChatHistory.FindOrAdd(Key).Add(Message);
	FVornicNewPortalConversation* Row = Conversations.FindByPredicate([&Key](const FVornicNewPortalConversation& C) { return C.Key == Key; });
	if (!Row)
	{
		FVornicNewPortalConversation Added;
		Added.Key = Key;
		Added.Name = NameOfKey(Key);
		Conversations.Insert(Added, 0);
		Row = &Conversations[0];
	}
	Row->Preview = Message.Text;
	Row->TimeText = ChatTimeLabel(Message);
	if (Key == OpenConversationKey)
	{
		RebuildChat();
		return;
	}
	if (!Message.bMine)
	{
		++Row->MessageCount;
	}
	RebuildConversationRows();
	RebuildTabs();
	SignalUnread();
}

void UVornicNewPortalDesktopPeopleDrawer::HandleChatCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	if (CommitType == ETextCommit::OnEnter)
	{
		SendChatMessage(Text.ToString());
	}
}

void UVornicNewPortalDesktopPeopleDrawer::SendChatMessage(const FString& Text)
{
	const FString Trimmed = Text.TrimStartAndEnd();
	if (Trimmed.IsEmpty() || OpenConversationKey.IsEmpty())
	{
		return;
	}
	if (ChatInput)
	{
		ChatInput->SetText(FText::GetEmpty());
	}
	FVornicNewPortalChatMessage Echo;
	Echo.Text = Trimmed;
	Echo.TimeText = VornicNewPortalLoc(TEXT("Now"), TEXT("now"));
	Echo.Time = VornicPeopleDrawer::LocalNow();
	Echo.bMine = true;
	TArray<FVornicNewPortalChatMessage>& Thread = ChatHistory.FindOrAdd(OpenConversationKey);
	const int32 LocalId = NextLocalId++;
	EchoedMessages.Add(LocalId, TPair<FString, int32>(OpenConversationKey, Thread.Num()));
	const FString Key = OpenConversationKey;
	AppendChatMessage(Key, Echo);
	Raise(TEXT("Chat.Send"), {Key}, Trimmed, LocalId);
}

bool UVornicNewPortalDesktopPeopleDrawer::MarkMessageUnsent(const FString& Key, int32 LocalId)
{
	const TPair<FString, int32>* Echo = EchoedMessages.Find(LocalId);
	TArray<FVornicNewPortalChatMessage>* Thread = Echo && Echo->Key == Key ? ChatHistory.Find(Key) : nullptr;
	if (!Thread || !Thread->IsValidIndex(Echo->Value) || !(*Thread)[Echo->Value].bMine)
	{
		return false;
	}
	(*Thread)[Echo->Value].bUnsent = true;
	if (Key == OpenConversationKey)
	{
		RebuildChat();
	}
	return true;
}

namespace VornicPeopleDrawer
{
	// The preview portal's drawer on a sample chat that runs over the last midnight.
	void OpenPreviewChat(UWorld* World)
	{
		(void)World;
		UVornicNewPortalDesktopRoot* Root = UVornicNewPortalDesktopRoot::GetActivePortalRoot();
		if (!Root || !Root->bPreviewData || Root->Conversations.Num() == 0)
		{
			return;
		}
		const FString Key = Root->Conversations[0].Key;
		const FDateTime Now = LocalNow();
		const FDateTime Midnight(Now.GetYear(), Now.GetMonth(), Now.GetDay());
		auto At = [&Midnight](int32 Minutes, const TCHAR* Text, bool bMine)
		{
			FVornicNewPortalChatMessage Message;
			Message.Text = Text;
			Message.Time = Midnight + FTimespan::FromMinutes(double(Minutes));
			Message.bMine = bMine;
			return Message;
		};
		Root->OpenChatWith(Key);
		Root->SetChatHistory(Key, {At(-9, TEXT("Are the new turbine drawings in?"), false), At(-4, TEXT("Uploading them now."), true),
									  At(3, TEXT("Got them, thanks!"), false), At(7, TEXT("The new version is up."), false)});
	}

	FAutoConsoleCommandWithWorld GPeoplePreviewChat(TEXT("Vornic.NewPortalUI.PeopleChat"),
		TEXT("Open the preview portal's people drawer on a sample chat over midnight."), FConsoleCommandWithWorldDelegate::CreateStatic(&OpenPreviewChat));
}
