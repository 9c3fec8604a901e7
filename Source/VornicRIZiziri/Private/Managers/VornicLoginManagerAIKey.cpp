// The login manager's AI provider key: loaded after each sign-in, added, replaced and removed
// through the web service. The key itself never reaches a log line or a message.
#include "Managers/VornicLoginManager.h"

#include "Managers/VornicUIManager.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicGameInstance.h"
#include "UObject/WeakObjectPtr.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicAIKey, Log, All);

namespace
{
	constexpr const TCHAR* AIKeyProvider = TEXT("OpenAI");
}

// The one place in this file where AIKey is written, which keeps the game instance's copy in step.
// An empty Key clears both.
void UVornicLoginManager::SetAIKey(const FString& Key)
{
	AIKey = Key;
	// The game instance shares the account's key with a room this viewer hosts.
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->SetAccountAIKey(Key);
	}
}

void UVornicLoginManager::LoadAIKey()
{
	// Raising the generation makes answers to earlier requests stale. If one load runs as 5 and
	// another starts as 6, the answer carrying 5 is dropped, so a slow reply cannot overwrite the
	// newer one.
	const uint32 Generation = ++AIKeyGeneration;
	TWeakObjectPtr<UVornicLoginManager> WeakThis(this);
	TSharedPtr<FGetAiApiKeyCommand> Command = MakeShared<FGetAiApiKeyCommand>();
	Command->OnSuccess.BindLambda([WeakThis, Generation](const FString& ApiKey, const FString& Provider, const FString& Message) {
		// The weak pointer covers a manager destroyed before the answer, and the generation covers
		// one that is alive but has moved on; both must hold.
		if (UVornicLoginManager* Login = WeakThis.Get(); Login && Login->AIKeyGeneration == Generation)
		{
			Login->OnAiKeyReceived(ApiKey, Provider, Message);
		}
	});
	Command->OnFailure.BindLambda([WeakThis, Generation](const FString& Error) {
		if (UVornicLoginManager* Login = WeakThis.Get(); Login && Login->AIKeyGeneration == Generation)
		{
			Login->OnAiKeyFailed(Error);
		}
	});
	FVornicRestManager::Get().GetAiApiKey(Command);
}

void UVornicLoginManager::OnAiKeyReceived(const FString& ApiKey, const FString& /*Provider*/, const FString& /*Message*/)
{
	SetAIKey(ApiKey);
}

// A failed read leaves AIKey as it was and is only logged, since this load was not something the
// user asked for in a window.
void UVornicLoginManager::OnAiKeyFailed(const FString& Error)
{
	UE_LOG(LogVornicAIKey, Log, TEXT("No AI provider key read: %s"), *FVornicRestManager::DescribeFailure(Error));
}

// Stores NewKey first and removes the old one after that, so a failure in between never leaves the
// account without a key. The comparison is case-sensitive because keys differing only in case are
// different keys. A call that changes nothing returns without a request and without
// OnAIKeyChanged.
void UVornicLoginManager::ChangeAIKey(const FString& CurrentKey, const FString& NewKey)
{
	// An empty key is no key: storing it would only replace the account's key with nothing, and the
	// settings window removes a key through RemoveAIKey.
	if (NewKey.Equals(AIKey, ESearchCase::CaseSensitive) || NewKey.IsEmpty())
	{
		return;
	}
	// Read without being raised, so adding and removing do not cancel each other, while a later
	// LoadAIKey or Deinitialize makes this answer stale.
	const uint32 Generation = AIKeyGeneration;
	// With no key held there is nothing to replace, so CurrentKey is disregarded and no removal
	// follows.
	const FString Replaced = AIKey.IsEmpty() ? FString() : CurrentKey;
	TWeakObjectPtr<UVornicLoginManager> WeakThis(this);
	TSharedPtr<FAddAiApiKeyCommand> Command = MakeShared<FAddAiApiKeyCommand>();
	Command->api_key = NewKey;
	Command->provider = AIKeyProvider;
	Command->OnSuccess.BindLambda([WeakThis, Generation, NewKey, Replaced](const FString& Message) {
		if (UVornicLoginManager* Login = WeakThis.Get(); Login && Login->AIKeyGeneration == Generation)
		{
			Login->OnAddAiApiKeySuccess(Message, NewKey, Replaced);
		}
	});
	Command->OnFailure.BindLambda([WeakThis, Generation](const FString& Error) {
		if (UVornicLoginManager* Login = WeakThis.Get(); Login && Login->AIKeyGeneration == Generation)
		{
			Login->OnAddAiApiKeyFailed(Error);
		}
	});
	FVornicRestManager::Get().AddAiApiKey(Command);
}

void UVornicLoginManager::OnAddAiApiKeySuccess(const FString& /*Message*/, const FString& NewKey, const FString& ReplacedKey)
{
	// The new key is in use from here on, before the old one is removed, so the outcome of the
	// removal does not affect it.
	SetAIKey(NewKey);
	// The old key goes only once the new one is stored; a failed removal leaves it unused beside it.
	if (!ReplacedKey.IsEmpty() && !ReplacedKey.Equals(NewKey, ESearchCase::CaseSensitive))
	{
		SendRemoveAIKey(ReplacedKey, false);
		// The broadcast is left to the answer to the removal, so listeners are told once, when the
		// exchange is over, and not twice.
		return;
	}
	OnAIKeyChanged.Broadcast();
}

void UVornicLoginManager::OnAddAiApiKeyFailed(const FString& Error)
{
	UE_LOG(LogVornicAIKey, Warning, TEXT("The AI provider key was not stored: %s"), *FVornicRestManager::DescribeFailure(Error));
	// Broadcast on failure as well, with AIKey unchanged, so a window waiting for the outcome can
	// show the key that is still in force.
	OnAIKeyChanged.Broadcast();
}

void UVornicLoginManager::RemoveAIKey(const FString& Key)
{
	SendRemoveAIKey(Key, true);
}

// bRemovesCurrent tells a removal asked for by the user from the clean-up after a replacement.
// Only the first may clear AIKey: in the second case AIKey already holds the new key and must
// survive.
void UVornicLoginManager::SendRemoveAIKey(const FString& Key, bool bRemovesCurrent)
{
	const uint32 Generation = AIKeyGeneration;
	TWeakObjectPtr<UVornicLoginManager> WeakThis(this);
	TSharedPtr<FRemoveAiApiKeyCommand> Command = MakeShared<FRemoveAiApiKeyCommand>();
	Command->api_key = Key;
	Command->OnSuccess.BindLambda([WeakThis, Generation, bRemovesCurrent](const FString& Message) {
		UVornicLoginManager* Login = WeakThis.Get();
		if (!Login || Login->AIKeyGeneration != Generation)
		{
			return;
		}
		if (bRemovesCurrent)
		{
			Login->OnRemoveAiApiKeySuccess(Message);
		}
		else
		{
			// The old key is gone and AIKey was set earlier, so all that remains is to announce
			// the finished replacement.
			Login->OnAIKeyChanged.Broadcast();
		}
	});
	Command->OnFailure.BindLambda([WeakThis, Generation, bRemovesCurrent](const FString& Error) {
		UVornicLoginManager* Login = WeakThis.Get();
		if (!Login || Login->AIKeyGeneration != Generation)
		{
			return;
		}
		if (bRemovesCurrent)
		{
			Login->OnRemoveAiApiKeyFailed(Error);
		}
		else
		{
			// The replacement itself succeeded, so this is logged and announced as a change,
			// without an error message to the user.
			UE_LOG(LogVornicAIKey, Warning, TEXT("The replaced AI provider key was not deleted: %s"), *FVornicRestManager::DescribeFailure(Error));
			Login->OnAIKeyChanged.Broadcast();
		}
	});
	FVornicRestManager::Get().RemoveAiApiKey(Command);
}

void UVornicLoginManager::OnRemoveAiApiKeySuccess(const FString& /*Message*/)
{
	// The local key is cleared only once the service confirms the removal, and the game instance's
	// copy goes with it.
	SetAIKey(FString());
	OnAIKeyChanged.Broadcast();
}

void UVornicLoginManager::OnRemoveAiApiKeyFailed(const FString& Error)
{
	// The key is still held, so listeners are told first and can restore their display before the
	// error message opens on top.
	OnAIKeyChanged.Broadcast();
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		if (UVornicUIManager* UI = GameInstance->GetUIManager())
		{
			UI->ShowMessage(TEXT("Error"), Error, FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"), 900);
		}
	}
}
