// The lobby's card and menus: header, dock and minimising; the model card's texts; the picker's
// search and kept rows; the audio menu; chat sending and bubbles; the language section; the server
// line; the compact layout; and presses outside the open menus, injected through the UI application.
#include "../NewPortalUI/PortalScreenFixture.h"

#include "Blueprint/UserWidget.h"
#include "Components/Border.h"
#include "Components/EditableTextBox.h"
#include "Components/Image.h"
#include "Components/HorizontalBox.h"
#include "Components/PanelWidget.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/VerticalBoxSlot.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "Slate/WidgetAutomation.h"

namespace
{
	FVornicNewPortalItemData LobbyMenusItem(const TCHAR* Guid, const TCHAR* Name, const TCHAR* Author = TEXT(""))
	{
		FVornicNewPortalItemData Item;
		Item.Guid = Guid;
		Item.Name = Name;
		Item.Author = Author;
		Item.MetaLine = TEXT("12 MB");
		return Item;
	}

	FVornicNewPortalLanguageOption LobbyMenusLanguage(const TCHAR* Code, const TCHAR* Label)
	{
		return FVornicNewPortalLanguageOption{Code, Label};
	}

	// Every text shown under the widget (glyphs and collapsed widgets left out), in tree order.
	void LobbyMenusTexts(UWidget* Widget, TArray<FString>& Out)
	{
		if (!Widget || Widget->GetVisibility() == ESlateVisibility::Collapsed)
		{
			return;
		}
		if (Widget->IsA<UVornicNewPortalGlyphIcon>())
		{
			return;
		}
		if (UTextBlock* Text = Cast<UTextBlock>(Widget))
		{
			// Click targets carry an empty label.
			if (!Text->GetText().IsEmpty())
			{
				Out.Add(Text->GetText().ToString());
			}
			return;
		}
		if (UUserWidget* User = Cast<UUserWidget>(Widget))
		{
			LobbyMenusTexts(User->WidgetTree ? User->WidgetTree->RootWidget : nullptr, Out);
			return;
		}
		if (UPanelWidget* Panel = Cast<UPanelWidget>(Widget))
		{
			for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
			{
				LobbyMenusTexts(Panel->GetChildAt(Index), Out);
			}
		}
	}

	// The glyph icons shown under the widget.
	int32 LobbyMenusGlyphs(UWidget* Widget)
	{
		int32 Count = 0;
		// A glyph counts as the row's glyph also when it takes no space (without the icon font).
		if (Widget && Widget->IsA<UVornicNewPortalGlyphIcon>())
		{
			return 1;
		}
		if (!Widget || Widget->GetVisibility() == ESlateVisibility::Collapsed)
		{
			return 0;
		}
		if (UUserWidget* User = Cast<UUserWidget>(Widget))
		{
			return LobbyMenusGlyphs(User->WidgetTree ? User->WidgetTree->RootWidget : nullptr);
		}
		if (UPanelWidget* Panel = Cast<UPanelWidget>(Widget))
		{
			for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
			{
				Count += LobbyMenusGlyphs(Panel->GetChildAt(Index));
			}
		}
		return Count;
	}

	TArray<FString> LobbyMenusTexts(UWidget* Widget)
	{
		TArray<FString> Out;
		LobbyMenusTexts(Widget, Out);
		return Out;
	}

	class CollabLobbyMenus : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Root = MakeRoot();
			ASSERT_NE(Root, nullptr);
			Lobby = Root->CollabLobby;
			ASSERT_NE(Lobby, nullptr);
			Lobby->EnsureLayoutBuilt();
			Lobby->OnPortalEvent.AddLambda([this](const FString& Name, const FString& Payload) { Events.Add(Name + TEXT("=") + Payload); });
		}

		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopCollabLobby* Lobby = nullptr;
		TArray<FString> Events;
	};
}

TEST_F(CollabLobbyMenus, HeaderDockAndModelCard)
{
	// Neither name nor thumbnail: "Session", the box glyph and the meta line; an author wins over it.
	Lobby->Open(FVornicNewPortalItemData());
	EXPECT_EQ(Lobby->ModelNameText->GetText().ToString(), TEXT("Session"));
	EXPECT_EQ(Lobby->ModelThumbGlyph->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Lobby->ModelThumbImage->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_FALSE(Lobby->IsStartButtonEnabled());
	EXPECT_EQ(Lobby->GetStartTooltip(), TEXT("Select a model to start"));
	Lobby->SetModel(LobbyMenusItem(TEXT("g-1"), TEXT("Turbine")));
	EXPECT_EQ(Lobby->ModelMetaText->GetText().ToString(), TEXT("12 MB"));
	Lobby->SetModel(LobbyMenusItem(TEXT("g-1"), TEXT("Turbine"), TEXT("Ann")));
	EXPECT_EQ(Lobby->ModelMetaText->GetText().ToString(), TEXT("by Ann"));

	Events.Reset();
	Lobby->PressHelp();
	Lobby->RequestEnd();
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.Help="), TEXT("Collab.RequestEnd=")}));

	// Minimised twice tells once; the dock names the session and counts its people.
	Events.Reset();
	Lobby->SetParticipants({FVornicNewPortalCollabParticipant(), FVornicNewPortalCollabParticipant()});
	Lobby->SetMinimized(true);
	Lobby->SetMinimized(true);
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.Minimized=1")}));
	EXPECT_EQ(Lobby->LobbyHost->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Lobby->DockHost->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Lobby->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	EXPECT_TRUE(Lobby->IsOpen());
	EXPECT_EQ(Lobby->DockTitleText->GetText().ToString(), TEXT("Turbine \u2014 Live"));
	EXPECT_EQ(Lobby->DockSubText->GetText().ToString(), TEXT("2 in session"));
	Lobby->SetMinimized(false);
	EXPECT_EQ(Lobby->LobbyHost->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Lobby->DockHost->GetVisibility(), ESlateVisibility::Collapsed);

	// A guest: no host controls, and no gap under the segments (there is no start button).
	Lobby->SetIsHost(false);
	for (UWidget* Control : {Lobby->InvitePeopleButton, Lobby->CopyLinkButton, Lobby->StartSessionButton, Lobby->ChangeModelButton})
	{
		ASSERT_NE(Control, nullptr);
		EXPECT_EQ(Control->GetVisibility(), ESlateVisibility::Collapsed);
	}
	UVerticalBoxSlot* ModeSlot = Cast<UVerticalBoxSlot>(Lobby->ModeSegmentsFrame->Slot);
	ASSERT_NE(ModeSlot, nullptr);
	EXPECT_EQ(ModeSlot->Padding.Bottom, 0.f);
	Lobby->SetIsHost(true);
	EXPECT_EQ(ModeSlot->Padding.Bottom, 11.f);
}

TEST_F(CollabLobbyMenus, TheShownLobbyHasOneLeaveControlAndClosesMenusOnOutsidePresses)
{
	Show(Root);
	Lobby->Open(LobbyMenusItem(TEXT("g-1"), TEXT("Turbine")));
	TickSlate();
	// The card is the lobby's own: no dialog frame with a second close button around it.
	EXPECT_FALSE(FWidgetAutomation::FindWidget(TEXT("VornicNewPortalDesktopCollabLobbyClose")).IsValid());
	EXPECT_TRUE(FWidgetAutomation::FindWidget(TEXT("CollabLobbyCard")).IsValid());

	// A press inside the audio menu keeps it open; one elsewhere closes it.
	FVornicNewPortalAudioDevice Mic;
	Mic.Id = TEXT("mic-1");
	Mic.Name = TEXT("Headset");
	Lobby->SetAudioDevices({Mic}, {});
	Lobby->ToggleAudioMenu();
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("CollabAudioRows")));
	EXPECT_TRUE(Lobby->bAudioMenuOpen);
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("CollabLobbyTitle")));
	EXPECT_FALSE(Lobby->bAudioMenuOpen);
	EXPECT_EQ(Lobby->AudioMenuPanel->GetVisibility(), ESlateVisibility::Collapsed);

	// The open picker closes on a press outside it.
	Lobby->SetPickerModels({LobbyMenusItem(TEXT("g-1"), TEXT("Turbine"))});
	Lobby->TogglePicker();
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("CollabLobbyTitle")));
	EXPECT_FALSE(Lobby->bPickerOpen);
	EXPECT_EQ(Lobby->PickerRowsBox->GetChildrenCount(), 0);

	// Minimised, the dock hides while another of the root's overlays covers it and comes back after.
	bool bCovered = true;
	Lobby->IsCoveredByOverlay = [&bCovered]() { return bCovered; };
	Lobby->SetMinimized(true);
	TickSlate();
	EXPECT_EQ(Lobby->DockHost->GetVisibility(), ESlateVisibility::Collapsed);
	bCovered = false;
	TickSlate();
	EXPECT_EQ(Lobby->DockHost->GetVisibility(), ESlateVisibility::Visible);
	Lobby->IsCoveredByOverlay = nullptr;
}

TEST_F(CollabLobbyMenus, PickerSearchKeepsRowsAndReportsEveryChoice)
{
	Lobby->Open(LobbyMenusItem(TEXT("g-1"), TEXT("Turbine"), TEXT("Ann")));
	Lobby->SetPickerModels({LobbyMenusItem(TEXT("g-1"), TEXT("Turbine"), TEXT("Ann")), LobbyMenusItem(TEXT("g-2"), TEXT("Bridge"), TEXT("Bob")),
		LobbyMenusItem(TEXT("g-3"), TEXT("Annex"))});
	EXPECT_TRUE(Lobby->ListedPickerGuids.IsEmpty());
	Lobby->TogglePicker();
	const struct
	{
		const TCHAR* Search;
		TArray<FString> Guids;
	} Cases[] = {
		{TEXT("   "), {TEXT("g-1"), TEXT("g-2"), TEXT("g-3")}},
		{TEXT("bob"), {TEXT("g-2")}},
		{TEXT(" ANN "), {TEXT("g-1"), TEXT("g-3")}},
		{TEXT("zzz"), {}},
	};
	for (const auto& Case : Cases)
	{
		Lobby->HandlePickerSearchChanged(FText::FromString(Case.Search));
		EXPECT_EQ(Lobby->ListedPickerGuids, Case.Guids) << TCHAR_TO_UTF8(Case.Search);
		EXPECT_EQ(Lobby->PickerRowsBox->GetChildrenCount(), Case.Guids.Num());
	}
	Lobby->HandlePickerSearchChanged(FText::GetEmpty());
	// Only the current model carries the check; a model without picture shows the box placeholder.
	TArray<FString> Shown = LobbyMenusTexts(Lobby->PickerRowsBox);
	EXPECT_EQ(Shown, TArray<FString>({TEXT("Turbine"), TEXT("by Ann"), TEXT("Bridge"), TEXT("by Bob"), TEXT("Annex"), TEXT("12 MB")}));
	EXPECT_EQ(LobbyMenusGlyphs(Lobby->PickerRowsBox->GetChildAt(0)), 2);
	EXPECT_EQ(LobbyMenusGlyphs(Lobby->PickerRowsBox->GetChildAt(1)), 1);

	// The same list pushed again keeps the row widgets.
	UWidget* FirstRow = Lobby->PickerRowsBox->GetChildAt(0);
	Lobby->SetPickerModels(Lobby->PickerModels);
	EXPECT_EQ(Lobby->PickerRowsBox->GetChildAt(0), FirstRow);

	// Choosing the current model still reports it and closes the picker.
	Events.Reset();
	Lobby->PickModel(TEXT("g-1"));
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.ModelChanged=g-1")}));
	EXPECT_FALSE(Lobby->bPickerOpen);
	EXPECT_EQ(Lobby->PickerPanel->GetVisibility(), ESlateVisibility::Collapsed);
	Lobby->TogglePicker();
	Events.Reset();
	Lobby->PickModel(TEXT("g-2"));
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.ModelChanged=g-2")}));
	EXPECT_EQ(Lobby->ModelNameText->GetText().ToString(), TEXT("Bridge"));
	// A guid the picker does not offer changes nothing.
	Events.Reset();
	Lobby->PickModel(TEXT("g-9"));
	EXPECT_TRUE(Events.IsEmpty());
	EXPECT_EQ(Lobby->Model.Guid, TEXT("g-2"));
}

TEST_F(CollabLobbyMenus, AudioMenuChatAndServerLine)
{
	EXPECT_EQ(Lobby->InviteLink, UVornicNewPortalDesktopCollabLobby::DefaultSessionLink());
	FVornicNewPortalAudioDevice Speaker;
	Speaker.Id = TEXT("out-1");
	Speaker.Name = TEXT("Speakers");
	Speaker.bSelected = true;
	FVornicNewPortalAudioDevice Other;
	Other.Id = TEXT("out-2");
	Other.Name = TEXT("Monitor");
	Lobby->SetAudioDevices({}, {Speaker, Other});
	EXPECT_EQ(LobbyMenusTexts(Lobby->AudioMenuBox), TArray<FString>({TEXT("INPUT"), TEXT("No devices"), TEXT("OUTPUT"), TEXT("Speakers"), TEXT("Monitor")}));
	Lobby->ToggleAudioMenu();
	Lobby->ChooseAudioDevice(false, TEXT("out-2"));
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.AudioOutput=out-2")}));
	// The menu stays open and the check stays until the controller confirms.
	EXPECT_TRUE(Lobby->bAudioMenuOpen);
	ASSERT_EQ(Lobby->AudioMenuBox->GetChildrenCount(), 6);
	EXPECT_EQ(LobbyMenusTexts(Lobby->AudioMenuBox->GetChildAt(4)), TArray<FString>({TEXT("Speakers")}));
	EXPECT_EQ(LobbyMenusGlyphs(Lobby->AudioMenuBox->GetChildAt(4)), 1);
	EXPECT_EQ(LobbyMenusGlyphs(Lobby->AudioMenuBox->GetChildAt(5)), 0);

	// Only Enter sends; spaces send nothing and stay in the input.
	Events.Reset();
	Lobby->ChatInput->SetText(FText::FromString(TEXT("   ")));
	Lobby->HandleChatCommitted(Lobby->ChatInput->GetText(), ETextCommit::OnEnter);
	EXPECT_TRUE(Events.IsEmpty());
	EXPECT_EQ(Lobby->ChatInput->GetText().ToString(), TEXT("   "));
	Lobby->ChatInput->SetText(FText::FromString(TEXT(" ready? ")));
	Lobby->HandleChatCommitted(Lobby->ChatInput->GetText(), ETextCommit::OnUserMovedFocus);
	EXPECT_TRUE(Events.IsEmpty());
	Lobby->HandleChatCommitted(Lobby->ChatInput->GetText(), ETextCommit::OnEnter);
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.ChatSend=ready?")}));
	EXPECT_TRUE(Lobby->ChatInput->GetText().IsEmpty());

	// Bubbles: own on the right, others with name and "(Host)", system lines bare; a change of
	// letter case only keeps the rows.
	FVornicNewPortalChatMessage Mine;
	Mine.Text = TEXT("hello");
	Mine.bMine = true;
	FVornicNewPortalChatMessage Host;
	Host.Text = TEXT("second | line");
	Host.SenderName = TEXT("Ann");
	Host.bFromHost = true;
	FVornicNewPortalChatMessage System;
	System.Text = TEXT("Bob joined");
	System.bSystem = true;
	Lobby->SetChatMessages({Mine, Host, System});
	EXPECT_EQ(LobbyMenusTexts(Lobby->ChatRowsBox),
		TArray<FString>({TEXT("Lobby chat"), TEXT("hello"), TEXT("Ann"), TEXT("(Host)"), TEXT("second | line"), TEXT("Bob joined")}));
	const int32 Builds = Lobby->ChatBuilds;
	Host.Text = TEXT("SECOND | LINE");
	Lobby->SetChatMessages({Mine, Host, System});
	EXPECT_EQ(Lobby->ChatBuilds, Builds);
	UHorizontalBox* MineRow = Cast<UHorizontalBox>(Lobby->ChatRowsBox->GetChildAt(1));
	ASSERT_NE(MineRow, nullptr);
	EXPECT_TRUE(MineRow->GetChildAt(0)->IsA<USpacer>());
	UHorizontalBox* HostRow = Cast<UHorizontalBox>(Lobby->ChatRowsBox->GetChildAt(2));
	ASSERT_NE(HostRow, nullptr);
	EXPECT_TRUE(HostRow->GetChildAt(1)->IsA<USpacer>());
	EXPECT_TRUE(Lobby->ChatRowsBox->GetChildAt(3)->IsA<UTextBlock>());
	// Holding a bubble copies exactly its text.
	UVerticalBox* HostColumn = Cast<UVerticalBox>(HostRow->GetChildAt(0));
	ASSERT_NE(HostColumn, nullptr);
	UVornicNewPortalLongPress* Hold = Cast<UVornicNewPortalLongPress>(HostColumn->GetChildAt(0));
	ASSERT_NE(Hold, nullptr);
	Events.Reset();
	Hold->OnLongPress.Broadcast();
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.CopyMessage=second | line")}));

	// The server line: hidden without text, a tooltip only with a memory figure.
	EXPECT_EQ(Lobby->ServerStatusRow->GetVisibility(), ESlateVisibility::Collapsed);
	Lobby->SetServerStatus(TEXT("Ready"), FLinearColor::Green, -1);
	EXPECT_EQ(Lobby->ServerStatusRow->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	EXPECT_EQ(Lobby->ServerStatusText->GetText().ToString(), TEXT("Ready"));
	Lobby->SetServerStatus(TEXT("Ready"), FLinearColor::Green, 40);
	EXPECT_EQ(Lobby->ServerStatusRow->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_NE(Lobby->ServerStatusRow->GetToolTip(), nullptr);
	Lobby->SetServerStatus(FString(), FLinearColor::Green, 40);
	EXPECT_EQ(Lobby->ServerStatusRow->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(CollabLobbyMenus, LanguageSectionForHostAndGuest)
{
	Lobby->Open(LobbyMenusItem(TEXT("g-1"), TEXT("Turbine")));
	Lobby->SetStartEnabled(true);
	const TArray<FVornicNewPortalLanguageOption> Written = {LobbyMenusLanguage(TEXT("en-US"), TEXT("English")), LobbyMenusLanguage(TEXT("de-DE"), TEXT("German"))};
	const TArray<FVornicNewPortalLanguageOption> Voice = {LobbyMenusLanguage(TEXT("fr-FR"), TEXT("French"))};

	// Nothing offered: no section; loading: one line; one list: one section.
	EXPECT_EQ(Lobby->LanguagesBox->GetVisibility(), ESlateVisibility::Collapsed);
	Lobby->SetLanguages({}, {}, FString(), FString(), true);
	EXPECT_EQ(LobbyMenusTexts(Lobby->LanguagesBox), TArray<FString>({TEXT("Reading the model's languages...")}));
	EXPECT_FALSE(Lobby->IsStartButtonEnabled());
	Lobby->SetLanguages(Written, {}, FString(), FString(), false);
	EXPECT_EQ(LobbyMenusTexts(Lobby->LanguagesBox), TArray<FString>({TEXT("Written Language"), TEXT("Select a language")}));

	// Searching by name or by code; nothing found says so.
	Lobby->SetLanguages(Written, Voice, FString(), FString(), false);
	Lobby->ToggleLanguageMenu(1);
	ASSERT_NE(Lobby->LanguageListPanel, nullptr);
	ASSERT_NE(Lobby->LanguageListButton, nullptr);
	const struct
	{
		const TCHAR* Search;
		TArray<FString> Ids;
	} Cases[] = {{TEXT(""), {TEXT("en-US"), TEXT("de-DE")}}, {TEXT("germ"), {TEXT("de-DE")}}, {TEXT(" DE-de "), {TEXT("de-DE")}}, {TEXT("xx"), {}}};
	for (const auto& Case : Cases)
	{
		Lobby->HandleLanguageSearchChanged(FText::FromString(Case.Search));
		EXPECT_EQ(Lobby->ListedLanguageIds, Case.Ids) << TCHAR_TO_UTF8(Case.Search);
	}
	EXPECT_EQ(LobbyMenusTexts(Lobby->LanguageOptionsBox), TArray<FString>({TEXT("No languages match")}));

	// The same data in other letter case keeps the open list; the other field switches and empties the search.
	Lobby->SetLanguages({LobbyMenusLanguage(TEXT("EN-us"), TEXT("ENGLISH")), LobbyMenusLanguage(TEXT("de-de"), TEXT("german"))}, Voice, FString(), FString(),
		false);
	EXPECT_EQ(Lobby->OpenLanguageMenu, 1);
	Lobby->ToggleLanguageMenu(2);
	EXPECT_EQ(Lobby->OpenLanguageMenu, 2);
	EXPECT_TRUE(Lobby->LanguageSearch.IsEmpty());
	EXPECT_EQ(Lobby->ListedLanguageIds, TArray<FString>({TEXT("fr-FR")}));

	// Choosing closes the list and reports; the last missing choice enables the start.
	Events.Reset();
	Lobby->ChooseLanguage(2, TEXT("fr-FR"));
	EXPECT_FALSE(Lobby->IsStartButtonEnabled());
	Lobby->ChooseLanguage(1, TEXT("de-DE"));
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.LangVoice=fr-FR"), TEXT("Collab.LangWritten=de-DE")}));
	EXPECT_EQ(Lobby->OpenLanguageMenu, 0);
	EXPECT_TRUE(Lobby->IsStartButtonEnabled());
	EXPECT_EQ(LobbyMenusTexts(Lobby->LanguagesBox),
		TArray<FString>({TEXT("Written Language"), TEXT("German"), TEXT("Voice Command Language"), TEXT("French")}));

	// A guest waits for the host's choice and cannot open the list; a role change closes it.
	Lobby->ToggleLanguageMenu(1);
	Lobby->SetIsHost(false);
	EXPECT_EQ(Lobby->OpenLanguageMenu, 0);
	Lobby->SetLanguages(Written, Voice, FString(), TEXT("fr-FR"), false);
	EXPECT_EQ(LobbyMenusTexts(Lobby->LanguagesBox),
		TArray<FString>({TEXT("Written Language"), TEXT("Waiting for the host"), TEXT("Voice Command Language"), TEXT("French")}));
	Lobby->ToggleLanguageMenu(1);
	EXPECT_EQ(Lobby->OpenLanguageMenu, 0);
	EXPECT_EQ(Lobby->LanguageListButton, nullptr);
}

TEST_F(CollabLobbyMenus, CompactLayoutFillsTheScreenWithTabs)
{
	UVornicNewPortalDesktopCollabLobby* Compact =
		CreateWidget<UVornicNewPortalDesktopCollabLobby>(World(), UVornicNewPortalDesktopCollabLobby::StaticClass());
	ASSERT_NE(Compact, nullptr);
	Compact->bCompactOverlays = true;
	Compact->EnsureLayoutBuilt();
	TArray<FString> CompactEvents;
	Compact->OnPortalEvent.AddLambda([&CompactEvents](const FString& Name, const FString& Payload) { CompactEvents.Add(Name + TEXT("=") + Payload); });
	Compact->Open(LobbyMenusItem(TEXT("g-1"), TEXT("Turbine")));
	// No join-mode segments outside the headset, and the narrow wording.
	EXPECT_EQ(Compact->ModeSegmentsBox, nullptr);
	EXPECT_FALSE(CompactEvents.Contains(TEXT("Collab.Mode=desktop")));
	Compact->SetLaunchMode(true, false);
	EXPECT_EQ(Compact->ModeString(), TEXT("desktop"));
	TArray<FString> People = LobbyMenusTexts(Compact->CompactSwitcher->GetChildAt(0));
	EXPECT_TRUE(People.Contains(TEXT("IN SESSION")));
	EXPECT_TRUE(People.Contains(TEXT("Add Contact")));
	ASSERT_NE(Compact->HeaderSubtitleText, nullptr);
	EXPECT_EQ(Compact->HeaderSubtitleText->GetText().ToString(), TEXT("Turbine \u00B7 set up your session"));
	// The tabs switch the page and survive their own rebuild.
	EXPECT_EQ(Compact->CompactTabsBox->GetChildrenCount(), 2);
	EXPECT_EQ(Compact->CompactSwitcher->GetActiveWidgetIndex(), 0);
	Compact->SelectCompactTab(1);
	EXPECT_EQ(Compact->CompactSwitcher->GetActiveWidgetIndex(), 1);
	EXPECT_EQ(Compact->CompactTabIndex, 1);
	EXPECT_EQ(Compact->CompactTabsBox->GetChildrenCount(), 2);
}

TEST_F(CollabLobbyMenus, HeadsetShellChoosesMixedRealityAndHidesTheAvatar)
{
	FVornicNewPortalStyle::SetVRShell(true);
	struct FShellReset
	{
		~FShellReset() { FVornicNewPortalStyle::SetVRShell(false); }
	} ShellReset;
	UVornicNewPortalDesktopCollabLobby* Headset =
		CreateWidget<UVornicNewPortalDesktopCollabLobby>(World(), UVornicNewPortalDesktopCollabLobby::StaticClass());
	ASSERT_NE(Headset, nullptr);
	Headset->EnsureLayoutBuilt();
	TArray<FString> HeadsetEvents;
	Headset->OnPortalEvent.AddLambda([&HeadsetEvents](const FString& Name, const FString& Payload) { HeadsetEvents.Add(Name + TEXT("=") + Payload); });
	Headset->Open(LobbyMenusItem(TEXT("g-1"), TEXT("Turbine")));
	Headset->SetStartEnabled(true);
	// The user is in a headset already: VR, with VR and MR segments; the avatar row only in MR.
	EXPECT_EQ(Headset->ModeString(), TEXT("vr"));
	EXPECT_EQ(LobbyMenusTexts(Headset->ModeSegmentsBox), TArray<FString>({TEXT("VR"), TEXT("MR")}));
	ASSERT_NE(Headset->HideAvatarRow, nullptr);
	EXPECT_EQ(Headset->HideAvatarRow->GetVisibility(), ESlateVisibility::Collapsed);
	Headset->ChooseMixedReality(true);
	EXPECT_EQ(Headset->HideAvatarRow->GetVisibility(), ESlateVisibility::Visible);
	Headset->SetHideAvatar(true);
	HeadsetEvents.Reset();
	Headset->PressStart();
	EXPECT_EQ(HeadsetEvents, TArray<FString>({TEXT("Collab.Start=mr")}));
	// Leaving mixed reality unticks the hidden avatar and tells, then publishes the mode.
	HeadsetEvents.Reset();
	Headset->ChooseMixedReality(false);
	EXPECT_EQ(HeadsetEvents, TArray<FString>({TEXT("Collab.HideAvatar=0"), TEXT("Collab.Mode=vr")}));
	EXPECT_FALSE(Headset->bHideAvatar);
	// The chosen segment again raises nothing.
	HeadsetEvents.Reset();
	Headset->ChooseMixedReality(false);
	EXPECT_TRUE(HeadsetEvents.IsEmpty());
}
