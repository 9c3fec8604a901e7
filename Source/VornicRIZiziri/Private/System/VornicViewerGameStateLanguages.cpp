// The game state's scene languages and voice commands: the offered and chosen languages, the
// speech locale and the active voice-command phrases, on the authority and on every client.
#include "System/VornicViewerGameState.h"

#include "Data/VornicData.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicLanguageManager.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"
#include "VavuveRoVedeSubsystem.h"

TArray<FString> FVornicVoiceCommand::GetLocalizedCommand(FString LanguageTag) const
{
	TArray<FString> Phrases;
	for (const TPair<FString, FString>& Entry : LocalizedCommands)
	{
		if (Entry.Key.Len() == LanguageTag.Len() && Entry.Key.Equals(LanguageTag, ESearchCase::IgnoreCase))
		{
			Phrases.Add(Entry.Value);
		}
	}
	return Phrases;
}

namespace
{
	void AddLanguages(const TArray<FSupportedLanguage>& From, TMap<FString, FString>& Out)
	{
		for (const FSupportedLanguage& Language : From)
		{
			// Map keys ignore case; the later entry's name wins.
			Out.Add(Language.Tag, Language.Name);
		}
	}

	void AppendLanguages(const TMap<FString, FString>& In, TArray<FSupportedLanguage>& To)
	{
		for (const TPair<FString, FString>& Entry : In)
		{
			FSupportedLanguage Language;
			Language.Tag = Entry.Key;
			Language.Name = Entry.Value;
			To.Add(Language);
		}
	}

	bool HasTag(const TArray<FSupportedLanguage>& Offered, const FString& Tag)
	{
		return Offered.ContainsByPredicate([&Tag](const FSupportedLanguage& Language) { return Language.Tag.Equals(Tag, ESearchCase::IgnoreCase); });
	}

	// The speech subsystem of the world's game instance, or null.
	UVavuveRoVedeSubsystem* SpeechOf(const AVornicViewerGameState& State)
	{
		const UWorld* World = State.GetWorld();
		const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
		return GameInstance ? GameInstance->GetSubsystem<UVavuveRoVedeSubsystem>() : nullptr;
	}

	void SetSpeechLocale(const AVornicViewerGameState& State, const FString& Tag)
	{
		if (UVavuveRoVedeSubsystem* Speech = SpeechOf(State))
		{
			Speech->SetLocale(FName(*Tag), false, NAME_None);
		}
	}
}

void AVornicViewerGameState::GetSupportedVoiceCommandsLanguages(TMap<FString, FString>& Out) const
{
	AddLanguages(Languages, Out);
}

void AVornicViewerGameState::GetSupportedWrittenLanguages(TMap<FString, FString>& Out) const
{
	AddLanguages(WrittenLanguages, Out);
}

bool AVornicViewerGameState::IsOfferedVoiceCommandsLanguage(const FString& Tag) const
{
	return HasTag(Languages, Tag);
}

bool AVornicViewerGameState::IsOfferedWrittenLanguage(const FString& Tag) const
{
	return HasTag(WrittenLanguages, Tag);
}

void AVornicViewerGameState::SetSupportedVoiceCommandsLanguages(TMap<FString, FString> In)
{
	AppendLanguages(In, Languages);
}

void AVornicViewerGameState::SetSupportedWrittenLanguages(TMap<FString, FString> In)
{
	AppendLanguages(In, WrittenLanguages);
}

void AVornicViewerGameState::GetLanguagesToAsk(TMap<FString, FString>& OutVoice, TMap<FString, FString>& OutWritten) const
{
	OutVoice.Empty();
	OutWritten.Empty();
	// Only the room's host or a user alone chooses; a client joined to a networked game never does.
	const UWorld* World = GetWorld();
	if ((World && World->GetNetMode() == NM_Client) || !UVornicCollabSceneSession::IsRoomHostOrSolo(this))
	{
		return;
	}
	if (StartData.VoiceCommandsLanguageTag.IsEmpty())
	{
		GetSupportedVoiceCommandsLanguages(OutVoice);
	}
	if (StartData.WrittenLanguageTag.IsEmpty())
	{
		GetSupportedWrittenLanguages(OutWritten);
	}
}

void AVornicViewerGameState::SetSelectedVoiceCommandsLanguageTag(FString Tag)
{
	SelectedVoiceCommandsLanguageTag = Tag;
	if (!Tag.IsEmpty())
	{
		SetSpeechLocale(*this, Tag);
	}
}

void AVornicViewerGameState::SetSelectedWrittenLanguageTag(FString Tag)
{
	SelectedWrittenLanguageTag = Tag;
	if (!LanguageManagerInstance)
	{
		LanguageManagerInstance = NewObject<UVornicLanguageManager>(this);
	}
	LanguageManagerInstance->SetSelectedLanguageTag(Tag);
	if (HasAuthority())
	{
		Clients_SetSelectedWrittenLanguageTag(Tag);
	}
}

void AVornicViewerGameState::Clients_SetSelectedWrittenLanguageTag_Implementation(const FString& InLanguageTag)
{
	if (!HasAuthority())
	{
		SetSelectedWrittenLanguageTag(InLanguageTag);
	}
}

void AVornicViewerGameState::SetVoiceLocale(const FString& LanguageTag)
{
	if (HasAuthority())
	{
		Clients_SetVoiceLocale(LanguageTag);
	}
	SetSpeechLocale(*this, LanguageTag);
}

void AVornicViewerGameState::Clients_SetVoiceLocale_Implementation(const FString& LanguageTag)
{
	SetSpeechLocale(*this, LanguageTag);
}

int32 AVornicViewerGameState::AddActiveVoiceCommand(FVornicGUID Command)
{
	const bool bAuthority = HasAuthority();
	const int32 Activation = bAuthority ? ++LastVoiceActivation : -(++LastVoiceActivation);
	if (bAuthority)
	{
		Clients_AddActiveVoiceCommand(Command, Activation);
	}
	ActivateVoiceCommandHere(Command, Activation);
	return Activation;
}

void AVornicViewerGameState::Clients_AddActiveVoiceCommand_Implementation(FVornicGUID InCommand, int32 Activation)
{
	if (!HasAuthority())
	{
		ActivateVoiceCommandHere(InCommand, Activation);
	}
}

void AVornicViewerGameState::ActivateVoiceCommandHere(const FVornicGUID& Command, int32 Activation)
{
	FVoiceActivation& Added = VoiceActivations.FindOrAdd(Activation);
	Added.Command = Command;
	const UVavuveRoVedeSubsystem* Speech = SpeechOf(*this);
	FSTULocale Locale;
	if (!Speech || !Speech->GetCurrentLocale(Locale))
	{
		return;
	}
	const FVornicVoiceCommand Copy = VornicDataInstance ? VornicDataInstance->GetCommandWithGuid(Command) : FVornicVoiceCommand();
	for (const FString& Phrase : Copy.GetLocalizedCommand(Locale.Locale.ToString()))
	{
		ActiveVoiceCommands.Add(Command, Phrase);
		Added.Phrases.Add(Phrase);
	}
}

void AVornicViewerGameState::RemoveActiveVoiceCommand(FVornicGUID Command, int32 Activation)
{
	if (HasAuthority())
	{
		Clients_RemoveActiveVoiceCommand(Command, Activation);
	}
	DeactivateVoiceCommandHere(Command, Activation);
}

void AVornicViewerGameState::Clients_RemoveActiveVoiceCommand_Implementation(FVornicGUID InCommand, int32 Activation)
{
	// The authority has taken its pairs back already, as it does for an activation.
	if (!HasAuthority())
	{
		DeactivateVoiceCommandHere(InCommand, Activation);
	}
}

void AVornicViewerGameState::DeactivateVoiceCommandHere(const FVornicGUID& Command, int32 Activation)
{
	const FVoiceActivation* Added = VoiceActivations.Find(Activation);
	if (!Added || !(Added->Command == Command))
	{
		return;
	}
	for (const FString& Phrase : Added->Phrases)
	{
		ActiveVoiceCommands.RemoveSingle(Command, Phrase);
	}
	VoiceActivations.Remove(Activation);
}
