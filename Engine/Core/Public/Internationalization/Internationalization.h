// FInternationalization: the process's cultures. The current language chooses the texts shown
// (string-table translations, plural rules); the current locale formats numbers and dates. Both
// start as the native culture ("en") and are set from the launch settings by
// InitializeCurrentCulture: "-culture=" on the command line, else [Internationalization] Culture
// of the user's game settings, of the game ini or of the engine ini, else the system's language.
// A culture name the cultures' data does not know is refused with one log line.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "Internationalization/CulturePointer.h"
#include "Misc/EnumClassFlags.h"

#include <atomic>
#include <memory>

// Which localisations GetLocalizedCultureNames reports.
enum class ELocalizationLoadFlags : uint8
{
	None = 0,
	Engine = 1 << 0,
	Editor = 1 << 1,
	Game = 1 << 2,
	Additional = 1 << 3,
	// The native culture, whose texts are the source texts.
	Native = 1 << 4,
};
ENUM_CLASS_FLAGS(ELocalizationLoadFlags)

class CORE_API FInternationalization
{
public:
	static FInternationalization& Get();
	static bool IsAvailable() { return true; }

	// The culture of a name ("de-DE", "de_DE", "ar"), made once and kept; null when the name is
	// malformed or names no language, script or region the data knows.
	FCulturePtr GetCulture(const FString& InCultureName);
	FCultureRef GetInvariantCulture() const;
	// The culture the program's texts are written in ("en").
	FCultureRef GetNativeCulture() const;
	// The system's culture (from LC_ALL, LC_MESSAGES or LANG; the native culture when they name none).
	FCultureRef GetDefaultCulture();

	FCultureRef GetCurrentCulture() const { return GetCurrentLanguage(); }
	FCultureRef GetCurrentLanguage() const;
	FCultureRef GetCurrentLocale() const;
	// Sets the language and the locale; false (nothing changed) for an unknown culture.
	bool SetCurrentCulture(const FString& InCultureName);
	bool SetCurrentLanguage(const FString& InCultureName);
	bool SetCurrentLocale(const FString& InCultureName);
	bool SetCurrentLanguageAndLocale(const FString& InCultureName) { return SetCurrentCulture(InCultureName); }

	// Reads the culture to start with from the command line and the ini files (see above) and makes
	// it current. Called once the configuration is loaded.
	void InitializeCurrentCulture();

	// The cultures the data knows, as names.
	void GetCultureNames(TArray<FString>& OutCultureNames) const;
	// The cultures that have translations of the kinds asked for: the native culture (with Native
	// or Game), then every culture folder under <content>/Localization/Game (with Game).
	TArray<FString> GetLocalizedCultureNames(ELocalizationLoadFlags InLoadFlags);
	// A culture's name and its parents', most specific first; empty for an unknown culture.
	TArray<FString> GetPrioritizedCultureNames(const FString& InCultureName);

	// Raised after the language or the locale changed.
	FSimpleMulticastDelegate& OnCultureChanged() { return CultureChangedEvent; }

	// The current locale without a reference count, for the formatters (cultures are never freed).
	const FCulture& GetCurrentLocaleUnchecked() const { return *CurrentLocale.load(std::memory_order_acquire); }
	const FCulture& GetCurrentLanguageUnchecked() const { return *CurrentLanguage.load(std::memory_order_acquire); }

private:
	FInternationalization();
	~FInternationalization();
	FCultureRef RefOf(const FCulture* Culture) const;
	bool SetCurrent(const FString& InCultureName, bool bLanguage, bool bLocale);

	struct FState;
	std::unique_ptr<FState> State;
	std::atomic<const FCulture*> CurrentLanguage{nullptr};
	std::atomic<const FCulture*> CurrentLocale{nullptr};
	FSimpleMulticastDelegate CultureChangedEvent;
};
