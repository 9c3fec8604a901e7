// What the lobby's controls do: header and dock, model picker, invitation, audio menu, chat, join
// mode and avatar, languages and the narrow lobby's tabs. Each handler changes only its own state
// and raises its action; new data comes back through the lobby's setters.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "Misc/ConfigCacheIni.h"

namespace VornicCollabLobbyActions
{
	using FStyle = FVornicNewPortalStyle;

	// Returns null if the widget could not be created, which is why callers test the result before
	// binding or placing it.
	UVornicNewPortalIconButton* LobbyIconButton(UUserWidget* Owner, const TCHAR* Glyph, EVornicNewPortalIconButtonVariant Variant, const FString& Tooltip)
	{
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(Owner, UVornicNewPortalIconButton::StaticClass());
		if (Button)
		{
			Button->Configure(Glyph, Variant, 32.f, 15.f, Tooltip);
		}
		return Button;
	}

	UVornicNewPortalTextButton* LobbyTextButton(UUserWidget* Owner, const FString& Label, const TCHAR* Glyph, EVornicNewPortalTextButtonVariant Variant)
	{
		UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(Owner, UVornicNewPortalTextButton::StaticClass());
		if (Button)
		{
			Button->bGlow = false;
			// A null glyph becomes the empty name. The device and language rows use this to show a
			// check mark on the current entry and no icon on the others.
			Button->Configure(Label, Variant, Glyph ? FName(Glyph) : FName(), 14.f, 12, FMargin(12.f, 7.f), 0.f, HAlign_Left, NAME_None);
		}
		return Button;
	}
}

FString UVornicNewPortalDesktopCollabLobby::DefaultSessionLink()
{
	FString Link;
	// GConfig is tested before it is used, as it can be null early or late in the process. An
	// entry that exists but is empty counts as not set.
	if (GConfig && GConfig->GetString(TEXT("VornicNewPortal"), TEXT("DefaultSessionLink"), Link, GGameUserSettingsIni) && !Link.IsEmpty())
	{
		return Link;
	}
	return TEXT("https://portal.vornic.com/join-session/");
}

// Creates the controls from top to bottom, binds each to its handler and ends by filling them from
// the stored state. It does not clear ContentBox, so a second call would append a second set.
void UVornicNewPortalDesktopCollabLobby::BuildActionControls()
{
	using namespace VornicCollabLobbyActions;
	using EIcon = EVornicNewPortalIconButtonVariant;
	using EText = EVornicNewPortalTextButtonVariant;

	// Header tools: help, minimise, leave.
	UHorizontalBox* Tools = NewWidget<UHorizontalBox>(TEXT("CollabHeaderTools"));
	if (UVornicNewPortalIconButton* Help = LobbyIconButton(this, TEXT("circle-help"), EIcon::Ghost, VornicNewPortalLoc(TEXT("CollabTourHelp"), TEXT("How the lobby works"))))
	{
		// The weak lambda is tied to the lobby and no longer fires once the lobby is destroyed.
		// The same holds for the other bindings here.
		Help->OnClicked.AddWeakLambda(this, [this]() { PressHelp(); });
		// The tour finds its targets by these names, so renaming one means changing the tour as
		// well.
		FVornicTourAnchors::Register(TEXT("CollabHelp"), Help);
		AddTo(Tools, Help, HAlign_Left, VAlign_Center);
	}
	if (UVornicNewPortalIconButton* Minimise = LobbyIconButton(this, TEXT("minus"), EIcon::Ghost, VornicNewPortalLoc(TEXT("Minimize"), TEXT("Minimize"))))
	{
		Minimise->OnClicked.AddWeakLambda(this, [this]() { SetMinimized(true); });
		FVornicTourAnchors::Register(TEXT("CollabMinimize"), Minimise);
		AddTo(Tools, Minimise, HAlign_Left, VAlign_Center, FMargin(2.f, 0.f));
	}
	if (UVornicNewPortalIconButton* Leave = LobbyIconButton(this, TEXT("x"), EIcon::Ghost, VornicNewPortalLoc(TEXT("Close"), TEXT("Close"))))
	{
		// Raises a request and leaves the lobby open; whoever handles the action decides what
		// follows. The dock's leave button takes the same path.
		Leave->OnClicked.AddWeakLambda(this, [this]() { RequestEnd(); });
		AddTo(Tools, Leave, HAlign_Left, VAlign_Center);
	}
	AddTo(ContentBox, Tools, HAlign_Right, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 8.f));

	// Model card: the change control and the picker under it.
	if (UVornicNewPortalTextButton* Change = LobbyTextButton(this, VornicNewPortalLoc(TEXT("ChangeModelNP"), TEXT("Change model")), TEXT("shuffle"), EText::Outlined))
	{
		Change->OnClicked.AddWeakLambda(this, [this]() { TogglePicker(); });
		AddTo(ContentBox, Change, HAlign_Left, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));
	}
	PickerPanel = NewWidget<UVerticalBox>(TEXT("CollabPicker"));
	UHorizontalBox* PickerHeader = NewWidget<UHorizontalBox>();
	AddTo(PickerHeader, NewText(VornicNewPortalLoc(TEXT("ChooseAModel"), TEXT("Choose a model")), 12.f, FStyle::Text2(), TEXT("Bold")), HAlign_Fill, VAlign_Center,
		FMargin(0.f), 1.f);
	if (UVornicNewPortalIconButton* PickerClose = LobbyIconButton(this, TEXT("x"), EIcon::Ghost, VornicNewPortalLoc(TEXT("Close"), TEXT("Close"))))
	{
		PickerClose->OnClicked.AddWeakLambda(this, [this]() { ClosePicker(); });
		AddTo(PickerHeader, PickerClose, HAlign_Right, VAlign_Center);
	}
	AddTo(PickerPanel, PickerHeader);
	PickerRowsBox = NewWidget<UVerticalBox>(TEXT("CollabPickerRows"));
	AddTo(PickerPanel, PickerRowsBox);
	// Starts hidden, and opens in place below the change button when TogglePicker makes it
	// visible.
	PickerPanel->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(ContentBox, PickerPanel, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 8.f));

	// Chat with the audio controls, and the narrow lobby's tab strip.
	CompactTabsBox = NewWidget<UHorizontalBox>(TEXT("CollabCompactTabs"));
	AddTo(ContentBox, CompactTabsBox);
	CompactSwitcher = NewWidget<UWidgetSwitcher>(TEXT("CollabCompactPages"));
	UVerticalBox* ChatPage = NewWidget<UVerticalBox>(TEXT("CollabChat"));
	// RebuildChat fills this box and clears it each time, so nothing else should be placed in it.
	ChatRowsBox = NewWidget<UVerticalBox>(TEXT("CollabChatRows"));
	AddTo(ChatPage, ChatRowsBox);
	UHorizontalBox* InputRow = NewWidget<UHorizontalBox>();
	ChatInput = NewWidget<UEditableTextBox>(TEXT("CollabChatInput"));
	ChatInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("Message"), TEXT("Message\u2026"))));
	AddTo(InputRow, ChatInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (UVornicNewPortalIconButton* Send = LobbyIconButton(this, TEXT("send"), EIcon::Primary, VornicNewPortalLoc(TEXT("Send"), TEXT("Send"))))
	{
		Send->OnClicked.AddWeakLambda(this, [this]() { SendChatMessage(); });
		AddTo(InputRow, Send, HAlign_Right, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
	}
	if (UVornicNewPortalIconButton* Audio = LobbyIconButton(this, TEXT("settings"), EIcon::Ghost, VornicNewPortalLoc(TEXT("AudioDevices"), TEXT("Audio devices"))))
	{
		Audio->OnClicked.AddWeakLambda(this, [this]() { ToggleAudioMenu(); });
		AddTo(InputRow, Audio, HAlign_Right, VAlign_Center, FMargin(4.f, 0.f, 0.f, 0.f));
	}
	AddTo(ChatPage, InputRow, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f, 0.f, 0.f));
	AudioMenuPanel = NewWidget<UVerticalBox>(TEXT("CollabAudioMenu"));
	// The menu is part of the chat page below the input row, so opening it makes the page taller
	// instead of covering it.
	AudioMenuPanel->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(ChatPage, AudioMenuPanel, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f, 0.f, 0.f));
	// The chat is the one page added here. SelectCompactTab leaves the switcher alone until it
	// holds a second page.
	CompactSwitcher->AddChild(ChatPage);
	AddTo(ContentBox, CompactSwitcher, HAlign_Fill, VAlign_Fill, FMargin(0.f, 8.f));

	// Hidden avatar (mixed reality only) and the languages.
	HideAvatarRow = NewWidget<UHorizontalBox>(TEXT("CollabHideAvatar"));
	AddTo(HideAvatarRow, NewText(VornicNewPortalLoc(TEXT("HideAvatar"), TEXT("Hide avatar")), 12.f, FStyle::Text2()), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	HideAvatarToggle = CreateWidget<UVornicNewPortalToggle>(this, UVornicNewPortalToggle::StaticClass(), TEXT("CollabHideAvatarToggle"));
	if (HideAvatarToggle)
	{
		// A user's change goes straight to SetHideAvatar, which stores it and raises the action.
		HideAvatarToggle->OnChanged.AddWeakLambda(this, [this](bool bOn) { SetHideAvatar(bOn); });
		AddTo(HideAvatarRow, HideAvatarToggle, HAlign_Right, VAlign_Center);
	}
	AddTo(ContentBox, HideAvatarRow, HAlign_Fill, VAlign_Fill, FMargin(0.f, 4.f));
	LanguageBox = NewWidget<UVerticalBox>(TEXT("CollabLanguages"));
	AddTo(ContentBox, LanguageBox, HAlign_Fill, VAlign_Fill, FMargin(0.f, 4.f, 0.f, 8.f));

	// The dock that stands in for the panel while it is minimised.
	UBorder* Dock = NewRoundedBorder(FStyle::Surface2(), 14.f, FStyle::Border(0.1f), 1.f, FMargin(8.f), TEXT("CollabDock"));
	UHorizontalBox* DockRow = NewWidget<UHorizontalBox>();
	if (UVornicNewPortalIconButton* Maximise = LobbyIconButton(this, TEXT("maximize-2"), EIcon::Ghost, VornicNewPortalLoc(TEXT("Maximize"), TEXT("Maximize"))))
	{
		Maximise->OnClicked.AddWeakLambda(this, [this]() { SetMinimized(false); });
		AddTo(DockRow, Maximise, HAlign_Left, VAlign_Center);
	}
	if (UVornicNewPortalTextButton* DockLeave = LobbyTextButton(this, VornicNewPortalLoc(TEXT("Leave"), TEXT("Leave")), TEXT("log-out"), EText::Danger))
	{
		DockLeave->OnClicked.AddWeakLambda(this, [this]() { RequestEnd(); });
		AddTo(DockRow, DockLeave, HAlign_Left, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
	}
	Dock->SetContent(DockRow);
	// Unlike the controls above, the dock is not added to ContentBox here but handed on through
	// this member.
	DockPanel = Dock;

	// These calls come last because they write into the widgets created above and return or skip
	// when those are null. They also show data that was set before the controls existed.
	ApplyVRShellHideAvatar();
	RebuildPicker();
	RebuildAudioMenu();
	RebuildChat();
	RebuildLanguageLists();
	RebuildCompactTabs();
}

void UVornicNewPortalDesktopCollabLobby::PressHelp()
{
	Raise(TEXT("Collab.Help"), FString());
}

void UVornicNewPortalDesktopCollabLobby::RequestEnd()
{
	Raise(TEXT("Collab.RequestEnd"), FString());
}

void UVornicNewPortalDesktopCollabLobby::TogglePicker()
{
	// The flag is the source of truth and flips even when the panel does not exist yet.
	bPickerOpen = !bPickerOpen;
	if (PickerPanel)
	{
		PickerPanel->SetVisibility(bPickerOpen ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	RebuildPicker();
}

void UVornicNewPortalDesktopCollabLobby::ClosePicker()
{
	bPickerOpen = false;
	if (PickerPanel)
	{
		PickerPanel->SetVisibility(ESlateVisibility::Collapsed);
	}
	RebuildPicker();
}

void UVornicNewPortalDesktopCollabLobby::PickModel(const FString& Guid)
{
	// Takes the first row with this guid. The pointer leads into PickerModels and is valid only
	// while that array stays unchanged.
	const FVornicNewPortalItemData* Item = PickerModels.FindByPredicate([&Guid](const FVornicNewPortalItemData& Row) { return Row.Guid == Guid; });
	if (!Item)
	{
		// The guid may belong to a row whose model has since left the list; then neither the model
		// nor the picker changes and nothing is raised.
		return;
	}
	// The same model again is still reported: the controller drops a guid equal to the current one.
	SetModel(*Item);
	// The model is stored and the picker closed before the action is raised, so a listener already
	// finds the lobby in its new state.
	ClosePicker();
	Raise(TEXT("Collab.ModelChanged"), Guid);
}

void UVornicNewPortalDesktopCollabLobby::RebuildPicker()
{
	// The guid list follows PickerModels even without a rows box, which is why it is filled before
	// the null check.
	PickerGuids.Reset();
	for (const FVornicNewPortalItemData& Item : PickerModels)
	{
		PickerGuids.Add(Item.Guid);
	}
	if (!PickerRowsBox)
	{
		return;
	}
	PickerRowsBox->ClearChildren();
	for (const FVornicNewPortalItemData& Item : PickerModels)
	{
		// The row of the current model gets the accent outline; with no model chosen, rows with a
		// guid all look alike.
		UVornicNewPortalTextButton* Row = VornicCollabLobbyActions::LobbyTextButton(this, Item.Name, TEXT("box"),
			Item.Guid == CurrentModel.Guid ? EVornicNewPortalTextButtonVariant::AccentOutline : EVornicNewPortalTextButtonVariant::Ghost);
		if (!Row)
		{
			continue;
		}
		// Copied for the click handler, which outlives this loop and may run after SetPickerModels
		// has replaced the array.
		const FString Guid = Item.Guid;
		Row->OnClicked.AddWeakLambda(this, [this, Guid]() { PickModel(Guid); });
		AddTo(PickerRowsBox, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 2.f));
	}
}

// Only visibility changes here. The rows are built by RebuildAudioMenu and are kept while the menu
// is closed.
void UVornicNewPortalDesktopCollabLobby::ToggleAudioMenu()
{
	bAudioMenuOpen = !bAudioMenuOpen;
	if (AudioMenuPanel)
	{
		AudioMenuPanel->SetVisibility(bAudioMenuOpen ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopCollabLobby::ChooseAudioDevice(bool bInput, const FString& DeviceId)
{
	// The menu stays open; the new current device comes back through the audio setter.
	Raise(bInput ? TEXT("Collab.AudioInput") : TEXT("Collab.AudioOutput"), DeviceId);
}

void UVornicNewPortalDesktopCollabLobby::RebuildAudioMenu()
{
	using FStyle = FVornicNewPortalStyle;
	if (!AudioMenuPanel)
	{
		return;
	}
	// Both sections are drawn from scratch, so a changed selection moves its check mark without
	// any row being updated by itself.
	AudioMenuPanel->ClearChildren();
	// Draws one heading with its devices. The bInput flag travels into each row's click, where it
	// decides between the input and the output action.
	auto Section = [this](bool bInput, const FString& Label, const TCHAR* Glyph, const TArray<FVornicNewPortalAudioDevice>& Devices)
	{
		UHorizontalBox* Header = NewWidget<UHorizontalBox>();
		AddTo(Header, NewIcon(Glyph, 12.f, FStyle::Text5()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
		AddTo(Header, NewMonoText(Label, 9.f, FStyle::Text5()), HAlign_Left, VAlign_Center);
		AddTo(AudioMenuPanel, Header, HAlign_Fill, VAlign_Fill, FMargin(0.f, 4.f));
		// With no devices the heading stands alone.
		for (const FVornicNewPortalAudioDevice& Device : Devices)
		{
			UVornicNewPortalTextButton* Row = VornicCollabLobbyActions::LobbyTextButton(this, Device.Name, Device.bSelected ? TEXT("check") : nullptr,
				EVornicNewPortalTextButtonVariant::Ghost);
			if (!Row)
			{
				continue;
			}
			// The id is copied because the device list can be replaced while the row is still on
			// screen.
			const FString Id = Device.Id;
			Row->OnClicked.AddWeakLambda(this, [this, bInput, Id]() { ChooseAudioDevice(bInput, Id); });
			AddTo(AudioMenuPanel, Row);
		}
	};
	Section(true, VornicNewPortalLoc(TEXT("Input"), TEXT("INPUT")), TEXT("mic"), AudioInputs);
	Section(false, VornicNewPortalLoc(TEXT("Output"), TEXT("OUTPUT")), TEXT("volume-2"), AudioOutputs);
}

void UVornicNewPortalDesktopCollabLobby::SendChatMessage()
{
	if (!ChatInput)
	{
		return;
	}
	// Only the ends are trimmed: "  hi all " is sent as "hi all", with the inner space kept.
	const FString Trimmed = ChatInput->GetText().ToString().TrimStartAndEnd();
	if (Trimmed.IsEmpty())
	{
		// Text made up of blanks is not sent and stays in the box.
		return;
	}
	// Emptying the box does not affect Trimmed, which is its own copy. The message is not added to
	// the rows here; it shows once SetChatMessages delivers it.
	ChatInput->SetText(FText::GetEmpty());
	Raise(TEXT("Collab.ChatSend"), Trimmed);
}

void UVornicNewPortalDesktopCollabLobby::RebuildChat()
{
	using FStyle = FVornicNewPortalStyle;
	// Reset before the null check, so without a rows box the list ends up empty rather than
	// holding lines of an earlier build.
	BuiltChatLines.Reset();
	if (!ChatRowsBox)
	{
		return;
	}
	ChatRowsBox->ClearChildren();
	for (const FVornicNewPortalChatMessage& Message : ChatMessages)
	{
		BuiltChatLines.Add(Message.Text);
		UBorder* Bubble = NewRoundedBorder(Message.bMine ? FStyle::AccentA(0.16f) : FStyle::Surface3(), 12.f, FStyle::Border(0.07f), 1.f, FMargin(10.f, 7.f));
		UVerticalBox* Inner = NewWidget<UVerticalBox>();
		// The name is left out on the user's own bubbles, which are told apart by colour and side,
		// and where no name is known. The host's name is drawn in the accent colour.
		if (!Message.bMine && !Message.SenderName.IsEmpty())
		{
			AddTo(Inner, NewText(Message.SenderName, 10.f, Message.bFromHost ? FStyle::Accent() : FStyle::Text4(), TEXT("Bold")));
		}
		UTextBlock* Body = NewText(Message.Text, 11.f, Message.bSystem ? FStyle::Text5() : FStyle::Text1());
		// Without wrapping, a long message would stay on one line and stretch its bubble.
		Body->SetAutoWrapText(true);
		AddTo(Inner, Body);
		Bubble->SetContent(Inner);
		UVornicNewPortalLongPress* Hold = CreateWidget<UVornicNewPortalLongPress>(this, UVornicNewPortalLongPress::StaticClass());
		if (!Hold)
		{
			continue;
		}
		// The bubble becomes the content of the long-press widget, and that wrapper is what goes
		// into the chat rows.
		Hold->Content = Bubble;
		// The handler keeps its own copy, since ChatMessages may be replaced before the user holds
		// the bubble.
		const FString Text = Message.Text;
		// Holding a bubble passes on the message text alone, without the sender's name. The
		// clipboard is left to the action's handler.
		Hold->OnLongPress.AddWeakLambda(this, [this, Text]() { Raise(TEXT("Collab.CopyMessage"), Text); });
		AddTo(ChatRowsBox, Hold, Message.bMine ? HAlign_Right : HAlign_Left, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));
	}
}

void UVornicNewPortalDesktopCollabLobby::ChooseMixedReality(bool bMR)
{
	// Pressing the segment that is already active ends here, so no action is raised and no button
	// is rebuilt.
	if (bMR == bMixedReality)
	{
		return;
	}
	bMixedReality = bMR;
	ApplyVRShellHideAvatar();
	RebuildModeSegments();
}

void UVornicNewPortalDesktopCollabLobby::ApplyVRShellHideAvatar()
{
	if (HideAvatarRow)
	{
		HideAvatarRow->SetVisibility(bMixedReality ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	// Hiding the avatar is offered in mixed reality only, so leaving that mode must undo it;
	// otherwise it would stay hidden with no visible control to bring it back.
	if (!bMixedReality && bHideAvatar)
	{
		// Cleared before the action is raised, so another call finds nothing left to undo.
		bHideAvatar = false;
		if (HideAvatarToggle)
		{
			HideAvatarToggle->SetChecked(false, false);
		}
		Raise(TEXT("Collab.HideAvatar"), TEXT("0"));
	}
}

void UVornicNewPortalDesktopCollabLobby::SetHideAvatar(bool bHide)
{
	bHideAvatar = bHide;
	// Raised on every call, even when the value is the same as before.
	Raise(TEXT("Collab.HideAvatar"), bHide ? TEXT("1") : TEXT("0"));
}

// At most one list is open at a time: 1 is the written language, 2 the voice language and 0 means
// none.
void UVornicNewPortalDesktopCollabLobby::ToggleLanguageList(uint8 List)
{
	// With list 1 open, pressing 2 switches to 2, and pressing 2 again gives 0 and closes it.
	const uint8 Next = OpenLanguageList == List ? 0 : List;
	// True only when 0 is passed while nothing is open; the two headers never cause it.
	if (Next == OpenLanguageList)
	{
		return;
	}
	OpenLanguageList = Next;
	// The search text was meant for the previous list and would hide entries of the next one.
	LanguageSearch.Reset();
	RebuildLanguageLists();
}

void UVornicNewPortalDesktopCollabLobby::ChooseLanguage(uint8 List, const FString& Code)
{
	if (List == 1)
	{
		WrittenLanguage = Code;
	}
	else if (List == 2)
	{
		VoiceLanguage = Code;
	}
	else
	{
		// An unknown list number leaves before the open list, the search or the start button is
		// touched.
		return;
	}
	// Choosing closes the list, and the rebuild then shows the new code in the header. The action
	// is raised last, when the lobby's own state is complete.
	OpenLanguageList = 0;
	LanguageSearch.Reset();
	RebuildLanguageLists();
	RefreshStartButton();
	Raise(List == 1 ? TEXT("Collab.LangWritten") : TEXT("Collab.LangVoice"), Code);
}

void UVornicNewPortalDesktopCollabLobby::RebuildLanguageLists()
{
	ListedLanguageCodes.Reset();
	// Null when no list is open, which leaves ListedLanguageCodes empty.
	const TArray<FString>* Open = OpenLanguageList == 1 ? &WrittenOptions : OpenLanguageList == 2 ? &VoiceOptions : nullptr;
	if (Open)
	{
		for (const FString& Code : *Open)
		{
			// The search matches any part of the code, ignoring case: "EN" keeps "en" and "en-GB"
			// but drops "de". An empty search keeps everything.
			if (LanguageSearch.IsEmpty() || Code.Contains(LanguageSearch, ESearchCase::IgnoreCase))
			{
				ListedLanguageCodes.Add(Code);
			}
		}
	}
	if (!LanguageBox)
	{
		return;
	}
	LanguageBox->ClearChildren();
	// Draws one language button and, if its list is open, the filtered codes right below it. Both
	// headers share ListedLanguageCodes, which works because it holds the codes of the single open
	// list.
	auto Header = [this](uint8 List, const FString& Label, const TCHAR* Glyph, const FString& Choice)
	{
		// Without a choice the button shows the label alone; with "en" chosen it reads "Written
		// Language: en".
		UVornicNewPortalTextButton* Button = VornicCollabLobbyActions::LobbyTextButton(this, Choice.IsEmpty() ? Label : Label + TEXT(": ") + Choice, Glyph,
			OpenLanguageList == List ? EVornicNewPortalTextButtonVariant::AccentOutline : EVornicNewPortalTextButtonVariant::Outlined);
		if (!Button)
		{
			return;
		}
		Button->OnClicked.AddWeakLambda(this, [this, List]() { ToggleLanguageList(List); });
		AddTo(LanguageBox, Button, HAlign_Fill, VAlign_Fill, FMargin(0.f, 3.f));
		// A closed list ends with its button; going on would show the other list's codes under
		// this header.
		if (OpenLanguageList != List)
		{
			return;
		}
		for (const FString& Code : ListedLanguageCodes)
		{
			UVornicNewPortalTextButton* Row = VornicCollabLobbyActions::LobbyTextButton(this, Code, Code == Choice ? TEXT("check") : nullptr,
				EVornicNewPortalTextButtonVariant::Ghost);
			if (Row)
			{
				// Code is captured as a copy. ChooseLanguage rebuilds the lists and empties
				// ListedLanguageCodes, so a reference into it would not survive the click.
				Row->OnClicked.AddWeakLambda(this, [this, List, Code]() { ChooseLanguage(List, Code); });
				AddTo(LanguageBox, Row, HAlign_Fill, VAlign_Fill, FMargin(12.f, 0.f, 0.f, 0.f));
			}
		}
	};
	Header(1, VornicNewPortalLoc(TEXT("WrittenLanguage"), TEXT("Written Language")), TEXT("table-properties"), WrittenLanguage);
	Header(2, VornicNewPortalLoc(TEXT("VoiceCommandLanguage"), TEXT("Voice Command Language")), TEXT("mic"), VoiceLanguage);
}

void UVornicNewPortalDesktopCollabLobby::SelectCompactTab(int32 Tab)
{
	// Keeps the index within the two tabs: -1 becomes 0 and 5 becomes 1.
	CompactTab = FMath::Clamp(Tab, 0, 1);
	// The switcher moves only when it has more than one page. The chosen tab is stored and
	// highlighted either way.
	if (CompactSwitcher && CompactSwitcher->GetChildrenCount() > 1)
	{
		CompactSwitcher->SetActiveWidgetIndex(CompactTab);
	}
	RebuildCompactTabs();
}

void UVornicNewPortalDesktopCollabLobby::RebuildCompactTabs()
{
	if (!CompactTabsBox)
	{
		return;
	}
	CompactTabsBox->ClearChildren();
	// The buttons are built in the wide layout too, but the collapsed strip takes no space there.
	CompactTabsBox->SetVisibility(bCompactLayout ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	// The order here defines the tab numbers, 0 for participants and 1 for chat. It has to match
	// the order of the switcher's pages, and another tab would also need the loop and the clamp in
	// SelectCompactTab extended.
	const FString Labels[] = {VornicNewPortalLoc(TEXT("Participants"), TEXT("Participants")), VornicNewPortalLoc(TEXT("Chat"), TEXT("Chat"))};
	for (int32 Tab = 0; Tab < 2; ++Tab)
	{
		UVornicNewPortalTextButton* Button = VornicCollabLobbyActions::LobbyTextButton(this, Labels[Tab], nullptr,
			Tab == CompactTab ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost);
		if (Button)
		{
			// Tab is captured by value, so each button keeps its own number after the loop has
			// moved on.
			Button->OnClicked.AddWeakLambda(this, [this, Tab]() { SelectCompactTab(Tab); });
			AddTo(CompactTabsBox, Button, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 4.f, 0.f), 1.f);
		}
	}
}
