// The lobby's state and rules: what the root's setters store and refresh, the start button, the join
// mode, the hidden avatar, the microphone and speaker toggles, minimising to the dock and the closing
// of open menus by a press elsewhere.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/OverlaySlot.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/VerticalBoxSlot.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "Input/Events.h"
#include "Misc/ConfigCacheIni.h"
#include "Styling/SlateTypes.h"

namespace VornicCollabLobbyState
{
	// Compares two option lists position by position, ignoring case in both code and label. The
	// same languages in another order therefore count as a change, while "en" against "EN" does
	// not. Two empty lists are equal.
	bool SameLanguageOptions(const TArray<FVornicNewPortalLanguageOption>& A, const TArray<FVornicNewPortalLanguageOption>& B)
	{
		// The length test must come first: the loop below uses A's indices on B and would run past
		// the end of a shorter list.
		if (A.Num() != B.Num())
		{
			return false;
		}
		for (int32 Index = 0; Index < A.Num(); ++Index)
		{
			if (!A[Index].Code.Equals(B[Index].Code, ESearchCase::IgnoreCase) || !A[Index].Label.Equals(B[Index].Label, ESearchCase::IgnoreCase))
			{
				return false;
			}
		}
		return true;
	}
}

// A non-empty entry in the game user settings overrides the built-in link, so an installation can
// point elsewhere without a rebuild.
FString UVornicNewPortalDesktopCollabLobby::DefaultSessionLink()
{
	FString Link;
	if (GConfig && GConfig->GetString(TEXT("VornicNewPortal"), TEXT("DefaultSessionLink"), Link, GGameUserSettingsIni) && !Link.IsEmpty())
	{
		return Link;
	}
	return TEXT("https://portal.vornic.com/join-session/");
}

void UVornicNewPortalDesktopCollabLobby::Open(const FVornicNewPortalItemData& Item)
{
	// Has to come first, because the steps below write into widget members and skip the ones that
	// are still null.
	EnsureLayoutBuilt();
	// Set before the rebuilds, because RebuildModeSegments raises Collab.Mode only while the lobby
	// is open. Opening thereby reports the current mode.
	bOpen = true;
	Model = Item;
	// The three flags are reset directly instead of through SetMinimized and the close methods, so
	// opening raises no Collab.Minimized. The loop further down brings the panels in line with
	// them.
	bMinimized = false;
	bPickerOpen = false;
	bAudioMenuOpen = false;
	ApplyModelName();
	RebuildPickerRows();
	RebuildChat();
	RebuildParticipants();
	RebuildModeSegments();
	RefreshAudioButtons();
	for (UWidget* Panel : {PickerPanel, AudioMenuPanel, DockHost})
	{
		if (Panel)
		{
			Panel->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
	if (LobbyHost)
	{
		LobbyHost->SetVisibility(ESlateVisibility::Visible);
	}
	SetVisibility(ESlateVisibility::Visible);
}

// Hides the lobby but keeps its model, lists, toggles and mode for the next Open. With bOpen
// false, later mode rebuilds stay silent.
void UVornicNewPortalDesktopCollabLobby::Close()
{
	bOpen = false;
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopCollabLobby::SetModel(const FVornicNewPortalItemData& Item)
{
	Model = Item;
	ApplyModelName();
	RebuildPickerRows();
}

void UVornicNewPortalDesktopCollabLobby::SetPickerModels(const TArray<FVornicNewPortalItemData>& Items)
{
	PickerModels = Items;
	RebuildPickerRows();
}

void UVornicNewPortalDesktopCollabLobby::SetParticipants(const TArray<FVornicNewPortalCollabParticipant>& List)
{
	Participants = List;
	RebuildParticipants();
}

void UVornicNewPortalDesktopCollabLobby::SetChatMessages(const TArray<FVornicNewPortalChatMessage>& List)
{
	ChatMessages = List;
	RebuildChat();
}

void UVornicNewPortalDesktopCollabLobby::SetIsHost(bool bHost)
{
	const bool bChanged = bIsHost != bHost;
	bIsHost = bHost;
	// Collapsed controls take no space and cannot be pressed, and IsStartButtonEnabled also relies
	// on this visibility to refuse a guest.
	const ESlateVisibility HostOnly = bHost ? ESlateVisibility::Visible : ESlateVisibility::Collapsed;
	for (UWidget* Control : {InvitePeopleButton, CopyLinkButton, StartSessionButton, ChangeModelButton})
	{
		if (Control)
		{
			Control->SetVisibility(HostOnly);
		}
	}
	// A guest has no start button under the segments, so no gap either.
	UWidget* ModeWidget = ModeSegmentsFrame ? static_cast<UWidget*>(ModeSegmentsFrame) : static_cast<UWidget*>(ModeSegmentsBox);
	// The padding can be set only if the segments sit in a vertical box; with no widget or another
	// kind of slot this step is skipped.
	if (UVerticalBoxSlot* ModeSlot = ModeWidget ? Cast<UVerticalBoxSlot>(ModeWidget->Slot) : nullptr)
	{
		ModeSlot->SetPadding(FMargin(0.f, 0.f, 0.f, bHost ? 11.f : 0.f));
	}
	RebuildParticipants();
	// Rebuilding the languages closes an open menu, so a repeated call with the same role must not
	// get here.
	if (bChanged)
	{
		OpenLanguageMenu = 0;
		RebuildLanguages();
	}
}

void UVornicNewPortalDesktopCollabLobby::SetVRAvailable(bool bAvailable)
{
	// An unchanged value must not rebuild, since each rebuild raises Collab.Mode while the lobby
	// is open.
	if (bVRAvailable != bAvailable)
	{
		bVRAvailable = bAvailable;
		// If VR was chosen and the headset is now gone, this rebuild also drops the mode back to
		// desktop and reports it.
		RebuildModeSegments();
	}
}

// Takes the mode from outside. Inside the VR shell bMR alone counts; elsewhere bVR alone counts,
// and it is ignored with compact overlays. The segments are rebuilt in each case, which also
// cancels a VR request when no headset is available.
void UVornicNewPortalDesktopCollabLobby::SetLaunchMode(bool bVR, bool bMR)
{
	if (FVornicNewPortalStyle::IsVRShell())
	{
		if (bMR != bMixedReality)
		{
			bMixedReality = bMR;
			ApplyVRShellHideAvatar();
		}
	}
	else if (!bCompactOverlays)
	{
		bVRMode = bVR;
	}
	RebuildModeSegments();
}

// This is one condition among several: RefreshStartButton still asks for a model, complete
// languages and compatible versions.
void UVornicNewPortalDesktopCollabLobby::SetStartEnabled(bool bEnabled)
{
	bStartEnabled = bEnabled;
	RefreshStartButton();
}

void UVornicNewPortalDesktopCollabLobby::SetVersionBlocked(bool bBlocked)
{
	if (bVersionBlocked != bBlocked)
	{
		bVersionBlocked = bBlocked;
		RefreshStartButton();
	}
}

void UVornicNewPortalDesktopCollabLobby::SetParticipantLimit(int32 Limit)
{
	// A negative limit is stored as 0, meaning no limit. With three participants, a limit of 8
	// shows "3 / 8", while 0 or -1 shows "3".
	ParticipantLimit = FMath::Max(0, Limit);
	if (ParticipantCountText)
	{
		ParticipantCountText->SetText(FText::FromString(Limit > 0 ? FString::Printf(TEXT("%d / %d"), Participants.Num(), Limit)
																	: FString::Printf(TEXT("%d"), Participants.Num())));
	}
}

void UVornicNewPortalDesktopCollabLobby::SetLanguages(const TArray<FVornicNewPortalLanguageOption>& Written, const TArray<FVornicNewPortalLanguageOption>& Voice,
	const FString& SelectedWritten, const FString& SelectedVoice, bool bLoading)
{
	using namespace VornicCollabLobbyState;
	// A repeated delivery of the same data ends here, so it neither closes a menu the user has
	// open nor wipes the search text.
	if (SameLanguageOptions(Written, WrittenLanguages) && SameLanguageOptions(Voice, VoiceLanguages)
		&& SelectedWritten.Equals(SelectedWrittenLanguage, ESearchCase::IgnoreCase) && SelectedVoice.Equals(SelectedVoiceLanguage, ESearchCase::IgnoreCase)
		&& bLoading == bLanguagesLoading)
	{
		return;
	}
	WrittenLanguages = Written;
	VoiceLanguages = Voice;
	SelectedWrittenLanguage = SelectedWritten;
	SelectedVoiceLanguage = SelectedVoice;
	bLanguagesLoading = bLoading;
	// The open menu and its search belong to the old options, so both are reset before the rows
	// are built again.
	OpenLanguageMenu = 0;
	LanguageSearch.Reset();
	RebuildLanguages();
	// The loading flag, the options and both selections all feed the start condition.
	RefreshStartButton();
}

void UVornicNewPortalDesktopCollabLobby::SetAudioDevices(const TArray<FVornicNewPortalAudioDevice>& Inputs, const TArray<FVornicNewPortalAudioDevice>& Outputs)
{
	InputDevices = Inputs;
	OutputDevices = Outputs;
	RebuildAudioMenu();
}

// Takes the state from outside without raising an action, unlike the click handlers, so a value
// reported back does not start another round.
void UVornicNewPortalDesktopCollabLobby::SetAudioToggles(bool bMic, bool bSpeaker)
{
	if (bMic != bMicOn || bSpeaker != bSpeakerOn)
	{
		bMicOn = bMic;
		bSpeakerOn = bSpeaker;
		RefreshAudioButtons();
	}
}

void UVornicNewPortalDesktopCollabLobby::SetDockRightOffset(float Offset)
{
	// Kept even when there is no slot yet or compact overlays ignore it.
	DockRightOffset = Offset;
	if (DockOverlaySlot && !bCompactOverlays)
	{
		DockOverlaySlot->SetPadding(FlowMargin(0.f, 0.f, Offset, 24.f));
	}
}

// A negative MemoryPercent means there is no reading. A value of 40 gives the tooltip "Server
// memory: 40%", and 0 is still shown as a real reading.
void UVornicNewPortalDesktopCollabLobby::SetServerStatus(const FString& Text, const FLinearColor& Colour, int32 MemoryPercent)
{
	if (ServerStatusText)
	{
		ServerStatusText->SetText(FText::FromString(Text));
		ServerStatusText->SetColorAndOpacity(FSlateColor(Colour));
	}
	if (ServerStatusDot)
	{
		ServerStatusDot->SetBrushColor(Colour);
	}
	if (!ServerStatusRow)
	{
		return;
	}
	if (MemoryPercent >= 0)
	{
		SetPortalTooltip(ServerStatusRow,
			FString::Printf(TEXT("%s: %d%%"), *VornicNewPortalLoc(TEXT("ServerMemory"), TEXT("Server memory")), MemoryPercent));
	}
	else
	{
		// Removes the tooltip of an earlier reading, which would otherwise go on showing an
		// outdated percentage.
		ServerStatusRow->SetToolTip(nullptr);
	}
	// Empty text hides the row. With a reading the row must be Visible, because a tooltip needs
	// hit testing; without one it lets the pointer through.
	ServerStatusRow->SetVisibility(Text.IsEmpty() ? ESlateVisibility::Collapsed
												  : (MemoryPercent >= 0 ? ESlateVisibility::Visible : ESlateVisibility::SelfHitTestInvisible));
}

FString UVornicNewPortalDesktopCollabLobby::ModeString() const
{
	// Mixed reality wins over VR, so "mr" is the result even when bVRMode is set as well.
	return bMixedReality ? TEXT("mr") : (bVRMode ? TEXT("vr") : TEXT("desktop"));
}

void UVornicNewPortalDesktopCollabLobby::ChooseVRMode(bool bVR)
{
	// Refuses a switch that changes nothing and VR without a headset. The VR shell chooses through
	// ChooseMixedReality instead.
	if (FVornicNewPortalStyle::IsVRShell() || bVR == bVRMode || (bVR && !bVRAvailable))
	{
		return;
	}
	bVRMode = bVR;
	RebuildModeSegments();
}

void UVornicNewPortalDesktopCollabLobby::ChooseMixedReality(bool bMR)
{
	if (bMR == bMixedReality)
	{
		return;
	}
	bMixedReality = bMR;
	// Runs before the rebuild, so on leaving mixed reality a hidden avatar is reported as shown
	// before the new mode is raised.
	ApplyVRShellHideAvatar();
	RebuildModeSegments();
}

void UVornicNewPortalDesktopCollabLobby::RebuildModeSegments()
{
	using FStyle = FVornicNewPortalStyle;
	if (!ModeSegmentsBox)
	{
		return;
	}
	ModeSegmentsBox->ClearChildren();
	const bool bVRShell = FStyle::IsVRShell();
	// Corrects a VR choice that can no longer be met before anything is drawn, so the highlight
	// and the raised mode both say desktop.
	if (!bVRShell && bVRMode && !bVRAvailable)
	{
		bVRMode = false;
	}
	struct FSegment
	{
		FString Label;
		const TCHAR* Glyph;
		bool bValue;
	};
	// The first entry carries false and the second true, whichever shell is running. That value
	// goes to ChooseMixedReality in the VR shell and to ChooseVRMode elsewhere.
	const FSegment Segments[2] = {
		bVRShell ? FSegment{VornicNewPortalLoc(TEXT("VR"), TEXT("VR")), TEXT("rectangle-goggles"), false}
				 : FSegment{VornicNewPortalLoc(TEXT("Desktop"), TEXT("Desktop")), TEXT("monitor"), false},
		bVRShell ? FSegment{VornicNewPortalLoc(TEXT("MR"), TEXT("MR")), TEXT("eye-dashed"), true}
				 : FSegment{VornicNewPortalLoc(TEXT("VR"), TEXT("VR")), TEXT("rectangle-goggles"), true}};
	const bool bCurrent = bVRShell ? bMixedReality : bVRMode;
	for (int32 Index = 0; Index < 2; ++Index)
	{
		const FSegment& Segment = Segments[Index];
		UVornicNewPortalTextButton* Button = MakeLobbyTextButton(Segment.Label,
			Segment.bValue == bCurrent ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost, Segment.Glyph, 14.f, 12,
			FMargin(0.f, 7.f), 9.f, 0.f);
		if (!Button)
		{
			continue;
		}
		// Copied for the click handler, because the segment array is local and gone by the time of
		// a click.
		const bool bValue = Segment.bValue;
		Button->OnClicked.AddWeakLambda(this, [this, bVRShell, bValue]()
		{
			if (bVRShell)
			{
				ChooseMixedReality(bValue);
			}
			else
			{
				ChooseVRMode(bValue);
			}
		});
		// Desktop stays selectable without a headset, and in the VR shell neither segment is
		// locked.
		if (!bVRShell && bValue && !bVRAvailable)
		{
			Button->SetIsEnabled(false);
			Button->SetToolTipText(FText::FromString(VornicNewPortalLoc(TEXT("NoVRHeadsetConnected"), TEXT("No VR headset connected"))));
		}
		// Equal fill gives both segments the same width, and 2 units on each inner side make a gap
		// of 4.
		AddTo(ModeSegmentsBox, Button, HAlign_Fill, VAlign_Fill, Index == 0 ? FMargin(0.f, 0.f, 2.f, 0.f) : FMargin(2.f, 0.f, 0.f, 0.f), 1.f);
	}
	// Raised on each rebuild while open, even if the mode is the same; callers that want silence
	// must return before rebuilding.
	if (bOpen)
	{
		Raise(TEXT("Collab.Mode"), ModeString());
	}
}

void UVornicNewPortalDesktopCollabLobby::ApplyVRShellHideAvatar()
{
	if (!HideAvatarRow || !HideAvatarToggle)
	{
		return;
	}
	// Entering mixed reality just offers the row. The avatar stays as it is until the user moves
	// the toggle.
	if (bMixedReality)
	{
		HideAvatarRow->SetVisibility(ESlateVisibility::Visible);
		return;
	}
	HideAvatarRow->SetVisibility(ESlateVisibility::Collapsed);
	HideAvatarToggle->SetChecked(false, false);
	// The action is raised only if the avatar was hidden, so repeated calls outside mixed reality
	// stay silent.
	if (bHideAvatar)
	{
		bHideAvatar = false;
		Raise(TEXT("Collab.HideAvatar"), TEXT("0"));
	}
}

void UVornicNewPortalDesktopCollabLobby::SetHideAvatar(bool bHide)
{
	bHideAvatar = bHide;
	Raise(TEXT("Collab.HideAvatar"), bHide ? TEXT("1") : TEXT("0"));
}

// Decides whether a session can start and, if not, which single reason the tooltip gives. To be
// called after a change to the model, languages, version block or server readiness.
void UVornicNewPortalDesktopCollabLobby::RefreshStartButton()
{
	if (!StartSessionButton)
	{
		return;
	}
	bool bEnabled = false;
	if (Model.Guid.IsEmpty())
	{
		StartTooltip = VornicNewPortalLoc(TEXT("SelectAModelToStart"), TEXT("Select a model to start"));
	}
	else
	{
		// A list without options needs no choice. With written languages offered and "en"
		// selected, an empty voice list still counts as complete, but nothing does while the lists
		// are loading.
		const bool bLanguagesComplete = !bLanguagesLoading && (WrittenLanguages.Num() == 0 || !SelectedWrittenLanguage.IsEmpty())
			&& (VoiceLanguages.Num() == 0 || !SelectedVoiceLanguage.IsEmpty());
		bEnabled = bStartEnabled && bLanguagesComplete && !bVersionBlocked;
		// Several reasons can hold at once and the first match is shown: version, then languages,
		// then the server.
		if (bVersionBlocked)
		{
			StartTooltip = VornicNewPortalLoc(TEXT("RemoveIncompatibleToStart"), TEXT("Remove the participants with an incompatible version to start"));
		}
		else if (!bLanguagesComplete)
		{
			StartTooltip = VornicNewPortalLoc(TEXT("ChooseLanguagesToStart"), TEXT("Choose the languages to start"));
		}
		else if (bStartEnabled)
		{
			// Reached only when every condition holds, so an empty tooltip goes together with an
			// enabled button.
			StartTooltip.Reset();
		}
		else
		{
			StartTooltip = VornicNewPortalLoc(TEXT("WaitingForServerNP"), TEXT("Waiting for the server..."));
		}
	}
	StartSessionButton->SetIsEnabled(bEnabled);
	if (StartTooltip.IsEmpty())
	{
		StartSessionButton->SetToolTip(nullptr);
	}
	else
	{
		SetPortalTooltip(StartSessionButton, StartTooltip);
	}
}

bool UVornicNewPortalDesktopCollabLobby::IsStartButtonEnabled() const
{
	// Asks the widget itself, so a guest's collapsed button counts as disabled even when its
	// enabled flag is set.
	return StartSessionButton && StartSessionButton->GetIsEnabled() && StartSessionButton->GetVisibility() == ESlateVisibility::Visible;
}

void UVornicNewPortalDesktopCollabLobby::PressStart()
{
	// Checked again at the press, so a call from elsewhere cannot start a session that the button
	// would refuse.
	if (IsStartButtonEnabled())
	{
		Raise(TEXT("Collab.Start"), ModeString());
	}
}

void UVornicNewPortalDesktopCollabLobby::PressHelp()
{
	Raise(TEXT("Collab.Help"), FString());
}

void UVornicNewPortalDesktopCollabLobby::RequestEnd()
{
	Raise(TEXT("Collab.RequestEnd"), FString());
}

void UVornicNewPortalDesktopCollabLobby::HandleMicClicked()
{
	// The new state is stored and drawn before the action is raised. If SetAudioToggles later
	// brings the same values, it finds no difference.
	bMicOn = !bMicOn;
	RefreshAudioButtons();
	Raise(TEXT("Collab.Mic"), bMicOn ? TEXT("1") : TEXT("0"));
}

void UVornicNewPortalDesktopCollabLobby::HandleSpeakerClicked()
{
	bSpeakerOn = !bSpeakerOn;
	RefreshAudioButtons();
	Raise(TEXT("Collab.Speaker"), bSpeakerOn ? TEXT("1") : TEXT("0"));
}

void UVornicNewPortalDesktopCollabLobby::RefreshAudioButtons()
{
	using FStyle = FVornicNewPortalStyle;
	// One routine styles the lobby's pair and the dock's pair from the same two flags, so they
	// cannot disagree. A missing button or icon is skipped.
	auto Apply = [](UButton* Button, UVornicNewPortalGlyphIcon* Icon, bool bOn, bool bMic, float Radius)
	{
		if (!Button)
		{
			return;
		}
		const FLinearColor Fill = bOn ? FStyle::GreenA(0.12f) : FStyle::RedA(0.12f);
		const FLinearColor Hover = bOn ? FStyle::GreenA(0.2f) : FStyle::RedA(0.2f);
		const FLinearColor Outline = bOn ? FStyle::GreenA(0.4f) : FStyle::RedA(0.4f);
		Button->SetStyle(FStyle::ButtonStyle(Fill, Hover, Hover, Radius, Outline, Outline, 1.f));
		if (Icon)
		{
			Icon->SetIcon(bMic ? (bOn ? TEXT("mic") : TEXT("mic-off")) : (bOn ? TEXT("volume-2") : TEXT("volume-x")));
			Icon->SetTint(bOn ? FStyle::Green() : FStyle::Red());
		}
	};
	Apply(MicButton, MicIcon, bMicOn, true, 11.f);
	Apply(SpeakerButton, SpeakerIcon, bSpeakerOn, false, 11.f);
	Apply(DockMicButton, DockMicIcon, bMicOn, true, 10.f);
	Apply(DockSpeakerButton, DockSpeakerIcon, bSpeakerOn, false, 10.f);
}

void UVornicNewPortalDesktopCollabLobby::SetMinimized(bool bMinimize)
{
	// Stops a repeated request from raising Collab.Minimized again.
	if (bMinimize == bMinimized)
	{
		return;
	}
	bMinimized = bMinimize;
	if (LobbyHost)
	{
		LobbyHost->SetVisibility(bMinimize ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
	if (DockHost)
	{
		DockHost->SetVisibility(bMinimize ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	// Minimised, the screen behind the dock stays usable.
	SetVisibility(bMinimize ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Visible);
	Raise(TEXT("Collab.Minimized"), bMinimize ? TEXT("1") : TEXT("0"));
}

void UVornicNewPortalDesktopCollabLobby::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	if (GetVisibility() == ESlateVisibility::Collapsed)
	{
		return;
	}
	// The bubbles wrap at the chat's width, known only once it was laid out.
	if (!bMinimized && ChatRowsBox && ChatMessages.Num() > 0 && FMath::Abs(ChatBubbleWrapWidth(ChatRowsBox, 94.f) - BuiltChatWidth) > 0.5f)
	{
		// A width difference of half a unit or less is tolerated, so tiny layout shifts do not
		// rebuild the rows.
		RebuildChat();
	}
	if (!bMinimized)
	{
		return;
	}
	if (DockHost)
	{
		// The dock gives way while an overlay covers it, without leaving the minimised state. The
		// callback is optional and tested before it is called.
		const ESlateVisibility Wanted = IsCoveredByOverlay && IsCoveredByOverlay() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible;
		if (DockHost->GetVisibility() != Wanted)
		{
			DockHost->SetVisibility(Wanted);
		}
	}
	if (DockDot)
	{
		DockPulseTime += InDeltaTime;
		// Swings between full and 0.35 opacity every 1.6 seconds: 1.0 at the start, 0.35 after 0.8
		// seconds, then back.
		DockDot->SetRenderOpacity(0.675f + 0.325f * FMath::Cos(2.f * PI * DockPulseTime / 1.6f));
	}
}

bool UVornicNewPortalDesktopCollabLobby::IsOnWidget(const UWidget* Widget, const FVector2D& ScreenPosition)
{
	// A collapsed widget can keep the geometry of its last layout, so without this test a closed
	// panel would still catch presses.
	if (!Widget || Widget->GetVisibility() == ESlateVisibility::Collapsed)
	{
		return false;
	}
	const FGeometry& Geometry = Widget->GetCachedGeometry();
	const FVector2D Local = Geometry.AbsoluteToLocal(ScreenPosition);
	const FVector2D Size = Geometry.GetLocalSize();
	// The press was converted to the widget's own space, so scaling is accounted for. The edges
	// count as inside.
	return Local.X >= 0.f && Local.Y >= 0.f && Local.X <= Size.X && Local.Y <= Size.Y;
}

FReply UVornicNewPortalDesktopCollabLobby::NativeOnPreviewMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	const FVector2D At = InMouseEvent.GetScreenSpacePosition();
	// The preview comes before child widgets see the press, so the menu closes even if another
	// button handles it. The menu's own button is left out: closing here and toggling on its click
	// would open the menu again.
	if (!bMinimized && bAudioMenuOpen && !IsOnWidget(AudioMenuPanel, At) && !IsOnWidget(AudioMenuButton, At))
	{
		CloseAudioMenu();
	}
	return Super::NativeOnPreviewMouseButtonDown(InGeometry, InMouseEvent);
}

FReply UVornicNewPortalDesktopCollabLobby::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	if (bMinimized)
	{
		// Left unhandled so that the press can go on to whatever lies behind the dock.
		return FReply::Unhandled();
	}
	const FVector2D At = InMouseEvent.GetScreenSpacePosition();
	if (bPickerOpen && !IsOnWidget(PickerPanel, At))
	{
		ClosePicker();
	}
	if (bAudioMenuOpen && !IsOnWidget(AudioMenuPanel, At))
	{
		CloseAudioMenu();
	}
	if (OpenLanguageMenu != 0 && !IsOnWidget(LanguageListPanel, At) && !IsOnWidget(LanguageListButton, At))
	{
		CloseLanguageMenu();
	}
	// Handled keeps a press on the lobby's empty areas from reaching what is behind it.
	return FReply::Handled();
}
