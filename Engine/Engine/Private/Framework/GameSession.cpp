/*
 * Decides whether a login fits the capacity and keeps the list of registered player ids. Limits
 * come from InitOptions, head counts are asked live from the world's game mode, and a non-empty
 * string from ApproveLogin is the refusal reason. Logout leads back here to remove the id.
 */
#include "GameFramework/GameSession.h"

#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Kismet/GameplayStatics.h"

namespace
{
	// Six digits at most keeps Atoi within int32. Signs, spaces and empty text fail, leaving
	// MaxPlayers unchanged.
	bool IsPlainNumber(const FString& Text)
	{
		if (Text.IsEmpty() || Text.Len() > 6)
		{
			return false;
		}
		for (int32 I = 0; I < Text.Len(); ++I)
		{
			if (Text[I] < TCHAR('0') || Text[I] > TCHAR('9'))
			{
				return false;
			}
		}
		return true;
	}
}

AGameSession::AGameSession()
{
	SessionName = FName(TEXT("GameSession"));
	SetHidden(true);
}

void AGameSession::InitOptions(const FString& Options)
{
	// "?MaxPlayers=N" overrides the configured capacity (bounded to a sane range).
	const FString Value = UGameplayStatics::ParseOption(Options, TEXT("MaxPlayers"));
	if (IsPlainNumber(Value))
	{
		// For example, "70000" becomes 65535, and "0" removes the player limit in AtCapacity.
		MaxPlayers = FMath::Clamp(FCString::Atoi(*Value), 0, 65535);
	}
}

bool AGameSession::AtCapacity(bool bSpectator) const
{
	AGameModeBase* GameMode = GetWorld() ? GetWorld()->GetAuthGameMode() : nullptr;
	if (GameMode == nullptr)
	{
		return false;
	}
	if (bSpectator)
	{
		return GameMode->GetNumSpectators() >= MaxSpectators;
	}
	// Zero means unlimited for players, whereas a MaxSpectators of zero admits no spectators.
	return MaxPlayers > 0 && GameMode->GetNumPlayers() >= MaxPlayers;
}

FString AGameSession::ApproveLogin(const FString& Options)
{
	const bool bSpectator = UGameplayStatics::ParseOption(Options, TEXT("SpectatorOnly")) == TEXT("1");
	if (AtCapacity(bSpectator))
	{
		return TEXT("Server full.");
	}
	return FString();
}

void AGameSession::RegisterPlayer(APlayerController* NewPlayer, const FUniqueNetIdRepl& UniqueId, bool bWasFromInvite)
{
	(void)NewPlayer;
	(void)bWasFromInvite;
	if (UniqueId.IsValid())
	{
		// Registering an id twice keeps one entry, so a single removal suffices.
		RegisteredPlayers.AddUnique(UniqueId);
	}
}

void AGameSession::UnregisterPlayer(FName InSessionName, const FUniqueNetIdRepl& UniqueId)
{
	if (InSessionName == SessionName || InSessionName.IsNone())
	{
		RegisteredPlayers.Remove(UniqueId);
	}
}

void AGameSession::UnregisterPlayer(const APlayerController* ExitingPlayer)
{
	if (ExitingPlayer != nullptr && ExitingPlayer->PlayerState != nullptr)
	{
		UnregisterPlayer(SessionName, ExitingPlayer->PlayerState->GetUniqueId());
	}
}

void AGameSession::NotifyLogout(const APlayerController* PC)
{
	UnregisterPlayer(PC);
}
