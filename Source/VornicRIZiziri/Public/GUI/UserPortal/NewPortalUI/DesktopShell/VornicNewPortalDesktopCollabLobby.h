// The collaboration lobby: the model, participants, chat, invitation link, languages and audio of a collaboration session before and while it runs.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopCollabLobby.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicLobbyEvent, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopCollabLobby : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open(const FVornicNewPortalItemData& Item) { CurrentModel = Item; OpenDialog(); }
	void SetModel(const FVornicNewPortalItemData& Item) { CurrentModel = Item; }
	void SetParticipants(const TArray<FVornicNewPortalCollabParticipant>& List) { Participants = List; }
	void SetChatMessages(const TArray<FVornicNewPortalChatMessage>& List) { ChatMessages = List; }
	void SetInviteLink(const FString& Text) { InviteLink = Text; }
	void SetIsHost(bool bHost) { bIsHost = bHost; }
	void SetVRAvailable(bool bAvailable) { bVRAvailable = bAvailable; }
	void SetLaunchMode(bool bA, bool bB) { bLaunchModeA = bA; bLaunchModeB = bB; }
	void SetStartEnabled(bool bEnabled) { bStartEnabled = bEnabled; }
	void SetVersionBlocked(bool bBlocked) { bVersionBlocked = bBlocked; }
	void SetParticipantLimit(int32 Limit) { ParticipantLimit = Limit; }
	void SetLanguages(const TArray<FString>& Written, const TArray<FString>& Voice, const FString& WrittenChoice, const FString& VoiceChoice, bool bFlag)
	{
		WrittenOptions = Written;
		VoiceOptions = Voice;
		WrittenLanguage = WrittenChoice;
		VoiceLanguage = VoiceChoice;
		bLanguageFlag = bFlag;
	}
	void SetAudioDevices(const TArray<FVornicNewPortalAudioDevice>& Inputs, const TArray<FVornicNewPortalAudioDevice>& Outputs)
	{
		AudioInputs = Inputs;
		AudioOutputs = Outputs;
	}
	void SetAudioToggles(bool bMicrophone, bool bSpeaker) { bMicrophoneOn = bMicrophone; bSpeakerOn = bSpeaker; }
	void SetDockRightOffset(float Offset) { DockRightOffset = Offset; }
	void SetServerStatus(const FString& Text, const FLinearColor& Colour, int32 MemoryPercent);
	void SetPickerModels(const TArray<FVornicNewPortalItemData>& Items) { PickerModels = Items; }
	FVornicLobbyEvent OnLobbyEvent;
	FVornicDialogEvent OnInvite;
	bool bCompactLayout = false;
	bool bCollapsed = false;
	TFunction<bool()> IsCovered;
	FVornicNewPortalItemData CurrentModel;
	TArray<FVornicNewPortalCollabParticipant> Participants;
	TArray<FVornicNewPortalChatMessage> ChatMessages;
	TArray<FVornicNewPortalItemData> PickerModels;
	FString InviteLink;
	bool bIsHost = false;
	bool bVRAvailable = false;
	bool bLaunchModeA = false;
	bool bLaunchModeB = false;
	bool bStartEnabled = false;
	bool bVersionBlocked = false;
	int32 ParticipantLimit = 0;
	TArray<FString> WrittenOptions;
	TArray<FString> VoiceOptions;
	FString WrittenLanguage;
	FString VoiceLanguage;
	bool bLanguageFlag = false;
	TArray<FVornicNewPortalAudioDevice> AudioInputs;
	TArray<FVornicNewPortalAudioDevice> AudioOutputs;
	bool bMicrophoneOn = false;
	bool bSpeakerOn = false;
	float DockRightOffset = 84.f;
	FString ServerStatusText;
	FString ServerMemoryTooltip;
	FLinearColor ServerStatusColour = FLinearColor::White;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 420.f; }
	bool IsDrawer() const override { return true; }

private:
};
