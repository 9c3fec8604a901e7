#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalCollabParticipantRow.h"

namespace VornicCollabLobbyRows
{
	// The shown data of a row; who speaks is left out (it only recolours the frame).
	bool SameShownData(const FVornicNewPortalCollabParticipant& A, const FVornicNewPortalCollabParticipant& B)
	{
		return A.Name.Equals(B.Name, ESearchCase::IgnoreCase) && A.Id.Equals(B.Id, ESearchCase::IgnoreCase) && A.State.Equals(B.State, ESearchCase::IgnoreCase)
			&& A.bIsHost == B.bIsHost && A.bMicOn == B.bMicOn && A.AvatarColor == B.AvatarColor && A.StateColor == B.StateColor;
	}
}

FString UVornicNewPortalDesktopCollabLobby::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Collaboration"), TEXT("Collaboration"));
}

void UVornicNewPortalDesktopCollabLobby::BuildContent()
{
	BuildActionControls();
	ParticipantCountText = NewText(FString(), 12.f, FVornicNewPortalStyle::Text3(), TEXT("Bold"), TEXT("CollabParticipantCount"));
	AddTo(ContentBox, ParticipantCountText);
	ParticipantsBox = NewWidget<UVerticalBox>(TEXT("CollabParticipants"));
	AddTo(ContentBox, ParticipantsBox, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f));
	ModeSegmentsBox = NewWidget<UHorizontalBox>(TEXT("CollabModeSegments"));
	AddTo(ContentBox, ModeSegmentsBox, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f, 0.f, 11.f));
	InvitePeopleButton = AddButton(TEXT("CollabInvitePeople"), VornicNewPortalLoc(TEXT("InvitePeople"), TEXT("Invite people")), false);
	CopyLinkButton = AddButton(TEXT("CollabCopyLink"), VornicNewPortalLoc(TEXT("CopyInvitationLink"), TEXT("Copy invitation link")), false);
	StartSessionButton = AddButton(TEXT("CollabStart"), VornicNewPortalLoc(TEXT("StartSession"), TEXT("Start session")), true);
	TWeakObjectPtr<UVornicNewPortalDesktopCollabLobby> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, InvitePeopleButton, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->OnInvite.Broadcast(); } });
	UVornicNewPortalClickProxy::Bind(this, CopyLinkButton, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Raise(TEXT("Collab.CopyLink"), WeakThis->InviteLink); } });
	UVornicNewPortalClickProxy::Bind(this, StartSessionButton, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->PressStart(); } });
	RebuildParticipants();
	RebuildModeSegments();
	SetIsHost(bIsHost);
	RefreshStartButton();
}

void UVornicNewPortalDesktopCollabLobby::Open(const FVornicNewPortalItemData& Item)
{
	bOpen = true;
	CurrentModel = Item;
	bMinimized = false;
	bCollapsed = false;
	OpenDialog();
	RebuildParticipants();
	RebuildModeSegments();
	RefreshStartButton();
}

void UVornicNewPortalDesktopCollabLobby::Close()
{
	bOpen = false;
	UVornicNewPortalDesktopDialog::Close();
}

void UVornicNewPortalDesktopCollabLobby::SetModel(const FVornicNewPortalItemData& Item)
{
	CurrentModel = Item;
	RefreshStartButton();
}

void UVornicNewPortalDesktopCollabLobby::SetParticipants(const TArray<FVornicNewPortalCollabParticipant>& List)
{
	Participants = List;
	RebuildParticipants();
	SetParticipantLimit(ParticipantLimit);
}

void UVornicNewPortalDesktopCollabLobby::RebuildParticipants()
{
	if (!ParticipantsBox)
	{
		return;
	}
	bool bKeep = ParticipantRows.Num() == Participants.Num() && BuiltParticipants.Num() == Participants.Num() && bBuiltAsHost == bIsHost
		&& ParticipantsBox->GetChildrenCount() == Participants.Num();
	for (int32 Index = 0; bKeep && Index < Participants.Num(); ++Index)
	{
		bKeep = VornicCollabLobbyRows::SameShownData(Participants[Index], BuiltParticipants[Index]);
	}
	if (!bKeep)
	{
		ParticipantsBox->ClearChildren();
		ParticipantRows.Reset();
		TWeakObjectPtr<UVornicNewPortalDesktopCollabLobby> WeakThis(this);
		for (const FVornicNewPortalCollabParticipant& Participant : Participants)
		{
			UVornicNewPortalCollabParticipantRow* Row = CreateWidget<UVornicNewPortalCollabParticipantRow>(this, UVornicNewPortalCollabParticipantRow::StaticClass());
			if (!Row)
			{
				continue;
			}
			Row->SetData(Participant, bIsHost);
			// Whatever the row reports, the lobby asks to remove that member.
			Row->OnPortalEvent.AddWeakLambda(this, [this](const FString&, const FString& Id) { Raise(TEXT("Collab.Kick"), Id); });
			AddTo(ParticipantsBox, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));
			Row->EnsureLayoutBuilt();
			ParticipantRows.Add(Row);
		}
		BuiltParticipants = Participants;
		bBuiltAsHost = bIsHost;
		++ParticipantBuilds;
	}
	for (int32 Index = 0; Index < ParticipantRows.Num() && Index < Participants.Num(); ++Index)
	{
		if (ParticipantRows[Index]->Participant.bSpeaking != Participants[Index].bSpeaking)
		{
			ParticipantRows[Index]->Participant.bSpeaking = Participants[Index].bSpeaking;
			BuiltParticipants[Index].bSpeaking = Participants[Index].bSpeaking;
			ParticipantRows[Index]->ApplyFrame();
		}
	}
}

void UVornicNewPortalDesktopCollabLobby::SetIsHost(bool bHost)
{
	bIsHost = bHost;
	const ESlateVisibility HostOnly = bHost ? ESlateVisibility::Visible : ESlateVisibility::Collapsed;
	for (UButton* Button : {InvitePeopleButton, CopyLinkButton, StartSessionButton})
	{
		if (Button)
		{
			Button->SetVisibility(HostOnly);
		}
	}
	RebuildParticipants();
}

void UVornicNewPortalDesktopCollabLobby::SetVRAvailable(bool bAvailable)
{
	if (bVRAvailable != bAvailable)
	{
		bVRAvailable = bAvailable;
		RebuildModeSegments();
	}
}

void UVornicNewPortalDesktopCollabLobby::SetLaunchMode(bool bVR, bool bMR)
{
	if (FVornicNewPortalStyle::IsVRShell())
	{
		bMixedReality = bMR;
	}
	else if (!bCompactLayout)
	{
		bVRMode = bVR;
	}
	RebuildModeSegments();
}

FString UVornicNewPortalDesktopCollabLobby::ModeString() const
{
	return bMixedReality ? TEXT("mr") : (bVRMode ? TEXT("vr") : TEXT("desktop"));
}

void UVornicNewPortalDesktopCollabLobby::ChooseVRMode(bool bVR)
{
	if (bVR == bVRMode || (bVR && !bVRAvailable))
	{
		return;
	}
	bVRMode = bVR;
	RebuildModeSegments();
}

void UVornicNewPortalDesktopCollabLobby::RebuildModeSegments()
{
	if (!ModeSegmentsBox)
	{
		return;
	}
	if (bVRMode && !bVRAvailable)
	{
		bVRMode = false;
	}
	if (!DesktopSegment)
	{
		TWeakObjectPtr<UVornicNewPortalDesktopCollabLobby> WeakThis(this);
		auto Segment = [this, WeakThis](const TCHAR* Name, const FString& Label, bool bValue)
		{
			UTextBlock* LabelText = nullptr;
			UButton* Button = MakeTextButton(Name, Label, LabelText);
			UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, bValue]() { if (WeakThis.IsValid()) { WeakThis->ChooseVRMode(bValue); } });
			AddTo(ModeSegmentsBox, Button, HAlign_Fill, VAlign_Fill, FMargin(bValue ? 2.f : 0.f, 0.f, bValue ? 0.f : 2.f, 0.f), 1.f);
			return Button;
		};
		DesktopSegment = Segment(TEXT("CollabModeDesktop"), VornicNewPortalLoc(TEXT("Desktop"), TEXT("Desktop")), false);
		VRSegment = Segment(TEXT("CollabModeVR"), VornicNewPortalLoc(TEXT("VR"), TEXT("VR")), true);
	}
	StyleButton(DesktopSegment, !bVRMode ? FVornicNewPortalStyle::Accent() : FLinearColor::Transparent, 9.f);
	StyleButton(VRSegment, bVRMode ? FVornicNewPortalStyle::Accent() : FLinearColor::Transparent, 9.f);
	VRSegment->SetIsEnabled(bVRAvailable);
	VRSegment->SetToolTipText(FText::FromString(bVRAvailable ? FString() : VornicNewPortalLoc(TEXT("NoVRHeadsetConnected"), TEXT("No VR headset connected"))));
	if (bOpen)
	{
		Raise(TEXT("Collab.Mode"), ModeString());
	}
}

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
	ParticipantLimit = FMath::Max(0, Limit);
	if (ParticipantCountText)
	{
		ParticipantCountText->SetText(FText::FromString(Limit > 0 ? FString::Printf(TEXT("%d / %d"), Participants.Num(), Limit)
																	: FString::Printf(TEXT("%d"), Participants.Num())));
	}
}

void UVornicNewPortalDesktopCollabLobby::RefreshStartButton()
{
	bool bEnabled = false;
	if (CurrentModel.Guid.IsEmpty())
	{
		StartTooltip = VornicNewPortalLoc(TEXT("SelectAModelToStart"), TEXT("Select a model to start"));
	}
	else
	{
		const bool bLanguagesComplete = !bLanguageFlag && (WrittenOptions.Num() == 0 || !WrittenLanguage.IsEmpty())
			&& (VoiceOptions.Num() == 0 || !VoiceLanguage.IsEmpty());
		bEnabled = bStartEnabled && bLanguagesComplete && !bVersionBlocked;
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
			StartTooltip.Reset();
		}
		else
		{
			StartTooltip = VornicNewPortalLoc(TEXT("WaitingForServerNP"), TEXT("Waiting for the server..."));
		}
	}
	if (StartSessionButton)
	{
		StartSessionButton->SetIsEnabled(bEnabled);
		StartSessionButton->SetToolTipText(FText::FromString(StartTooltip));
	}
}

bool UVornicNewPortalDesktopCollabLobby::IsStartButtonEnabled() const
{
	return StartSessionButton && StartSessionButton->GetIsEnabled() && StartSessionButton->GetVisibility() == ESlateVisibility::Visible;
}

void UVornicNewPortalDesktopCollabLobby::PressStart()
{
	if (IsStartButtonEnabled())
	{
		Raise(TEXT("Collab.Start"), ModeString());
	}
}

void UVornicNewPortalDesktopCollabLobby::ToggleMic()
{
	bMicrophoneOn = !bMicrophoneOn;
	Raise(TEXT("Collab.Mic"), bMicrophoneOn ? TEXT("1") : TEXT("0"));
}

void UVornicNewPortalDesktopCollabLobby::ToggleSpeaker()
{
	bSpeakerOn = !bSpeakerOn;
	Raise(TEXT("Collab.Speaker"), bSpeakerOn ? TEXT("1") : TEXT("0"));
}

void UVornicNewPortalDesktopCollabLobby::SetMinimized(bool bMinimize)
{
	if (bMinimize == bMinimized)
	{
		return;
	}
	bMinimized = bMinimize;
	bCollapsed = bMinimize;
	SetVisibility(bMinimize ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Visible);
	// The dock takes the card's place (no dimming under it) and gives the card back.
	if (DialogFrame && DockPanel)
	{
		if (bMinimize)
		{
			FrameContent = DialogFrame->GetContent();
			DialogFrame->SetContent(DockPanel);
			DialogFrame->SetVerticalAlignment(VAlign_Bottom);
		}
		else if (FrameContent)
		{
			DialogFrame->SetContent(FrameContent);
			DialogFrame->SetVerticalAlignment(VAlign_Fill);
		}
	}
	if (BackdropBorder)
	{
		FLinearColor Dim = FVornicNewPortalStyle::BgDeep();
		Dim.A = bMinimize ? 0.f : 0.82f;
		BackdropBorder->SetBrush(FVornicNewPortalStyle::Plain(Dim));
		BackdropBorder->SetVerticalAlignment(bMinimize ? VAlign_Bottom : VAlign_Fill);
		BackdropBorder->SetVisibility(bMinimize ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Visible);
	}
	Raise(TEXT("Collab.Minimized"), bMinimize ? TEXT("1") : TEXT("0"));
}

void UVornicNewPortalDesktopCollabLobby::SetServerStatus(const FString& Text, const FLinearColor& Colour, int32 MemoryPercent)
{
	ServerStatusText = Text;
	ServerStatusColour = Colour;
	ServerMemoryTooltip = MemoryPercent >= 0
		? FString::Printf(TEXT("%s: %d%%"), *VornicNewPortalLoc(TEXT("ServerMemory"), TEXT("Server memory")), MemoryPercent)
		: FString();
}
