// How the game module reaches the speech recogniser's locale. The recogniser runs as a game
// instance service of its own plug-in; it offers itself here for its game instance, so the game
// state can switch and read the recognition locale without linking the recogniser.
#pragma once

#include "CoreMinimal.h"

class UGameInstance;
class UObject;

class IVornicSpeechLocale
{
public:
	virtual ~IVornicSpeechLocale() = default;
	// Switches the recognition locale; success and failure are reported by the recogniser's events.
	virtual void SetLocale(FName Locale, bool bFlag, FName RecognizerName) = 0;
	// The active locale's name; false when no locale is active.
	virtual bool GetCurrentLocale(FString& OutLocale) const = 0;
};

namespace VornicSpeechLocale
{
	// The recogniser of the context's game instance, or null when the world, the game instance or
	// the recogniser is missing.
	VORNICRIZIZIRI_API IVornicSpeechLocale* Find(const UObject* WorldContext);
	// Offers (or, with null, withdraws) the recogniser of a game instance.
	VORNICRIZIZIRI_API void Register(const UGameInstance* GameInstance, IVornicSpeechLocale* Service);
}
