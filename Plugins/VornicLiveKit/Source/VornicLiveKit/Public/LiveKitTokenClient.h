// The voice token service's client: the room, identity and display name made safe as room and
// participant names, posted to the service's "/api/token", and the answer checked. Stateless; the
// outcome always arrives on the game thread.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

class VORNICLIVEKIT_API FLiveKitTokenClient
{
public:
	struct FResult
	{
		bool bSuccess = false;
		// The room access token: a credential, never logged or shown.
		FString Token;
		// The signal server to connect to (a secure service never leads to a plain socket).
		FString Url;
		// The identity the service granted (empty when the answer has none).
		FString Identity;
		FString Error;
	};
	using FOnDone = TDelegate<void(const FResult&)>;

	// Starts the request; with an empty service URL OnDone runs before this returns (on the game
	// thread). No retries: the caller decides.
	static void RequestToken(const FString& ServiceUrl, const FString& Room, const FString& Identity, const FString& Name, int32 MaxParticipants, FOnDone OnDone);

	// Letters and digits (as the platform classifies them), " ", "-", "." and "_"; trimmed, at most
	// MaxLength characters, "Guest" when nothing is left.
	static FString SanitizeName(const FString& Text, int32 MaxLength);
	// ASCII letters, digits and "_" kept, everything else "-"; at most 64 characters.
	static FString SanitizeIdentity(const FString& Text);
	// "wss://" in place of "ws://" when the service is reached over https.
	static FString SecureSignalUrl(const FString& SignalUrl, const FString& ServiceUrl);
	// Trimmed, without trailing "/".
	static FString NormaliseServiceUrl(const FString& ServiceUrl);

	// Seconds the service has to answer, unless the engine ini's [/Script/VornicLiveKit.Voice]
	// TokenTimeoutSeconds says otherwise.
	static constexpr float TimeoutSeconds = 15.0f;
};
