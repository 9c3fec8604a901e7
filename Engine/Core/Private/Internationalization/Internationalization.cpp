/*
 * Resolves culture names to shared FCulture objects backed by ICU, and tracks which culture is the
 * current language and which the current locale. A requested name goes through GetCulture, which
 * checks its text, its ICU parse and its data, then caches the result in FState under the state's
 * mutex. The current cultures are held as raw atomic pointers and turned back into references by
 * RefOf, which works because no method here removes a cached culture. InitializeCurrentCulture
 * picks the starting culture.
 */
#include "Internationalization/Internationalization.h"

#include "ICUCulture.h"
#include "HAL/FileManager.h"
#include "Internationalization/StringTable.h"
#include "Logging/LogMacros.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "Misc/Parse.h"
#include "Misc/SaidOnce.h"
#include "Misc/ShownText.h"

#include <unicode/uclean.h>
#include <unicode/uloc.h>
#include <unicode/ures.h>
#include <unicode/uscript.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GCultureOptions(TEXT("Program"), 100,
	{
		{TEXT("culture"), TEXT("<tag>"), TEXT("the language and formats to use (e.g. de-DE)")},
	});

DEFINE_LOG_CATEGORY_STATIC(LogInternationalization, Log, All);

namespace
{
	// Longer names are no culture's (ICU's longest locale name is 156 characters).
	const TLimitSetting<int32> MaxCultureNameLength(TEXT("Internationalization"), TEXT("MaxCultureNameChars"), 64, 1, 156);
	// Unknown names are reported once each, up to this many.
	const TLimitSetting<int32> MaxReportedNames(TEXT("Internationalization"), TEXT("MaxReportedCultureNames"), 256, 0);
	const TCHAR* const NativeCultureName = TEXT("en");

	// Filter applied before ICU sees the name: ASCII letters, digits, '-' and '_' pass, so "de_DE"
	// is accepted while "de DE" or an empty name is not.
	bool IsCultureNameText(const FString& Name)
	{
		if (Name.IsEmpty() || Name.Len() > MaxCultureNameLength.Get())
		{
			return false;
		}
		for (const TCHAR C : Name)
		{
			const bool bAlnum = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
			if (!bAlnum && C != '-' && C != '_')
			{
				return false;
			}
		}
		return true;
	}

	// An absent region is fine, since "de" alone names a culture. Two-letter codes are compared
	// exactly with ICU's null-terminated upper-case list, which matches the case a parsed Locale
	// reports.
	bool IsKnownRegion(const char* Region)
	{
		if (Region[0] == '\0')
		{
			return true;
		}
		// UN M.49 area codes ("419") are regions too.
		if (std::strlen(Region) == 3 && Region[0] >= '0' && Region[0] <= '9')
		{
			return true;
		}
		for (const char* const* Country = uloc_getISOCountries(); *Country; ++Country)
		{
			if (std::strcmp(*Country, Region) == 0)
			{
				return true;
			}
		}
		return false;
	}

	// "Latn" yields one code, while "Zzzz" maps to USCRIPT_UNKNOWN and is refused. The buffer
	// holds a single code, so a name standing for several scripts fails with an overflow status.
	bool IsKnownScript(const char* Script)
	{
		if (Script[0] == '\0')
		{
			return true;
		}
		UScriptCode Code = USCRIPT_INVALID_CODE;
		UErrorCode Status = U_ZERO_ERROR;
		const int32_t Found = uscript_getCode(Script, &Code, 1, &Status);
		return U_SUCCESS(Status) && Found == 1 && Code != USCRIPT_INVALID_CODE && Code != USCRIPT_UNKNOWN;
	}

	// The language has data of its own (not only the root's).
	bool HasLanguageData(const icu::Locale& Locale)
	{
		UErrorCode Status = U_ZERO_ERROR;
		UResourceBundle* Bundle = ures_open(nullptr, Locale.getBaseName(), &Status);
		// Opening succeeds even for a made-up language by falling back, so the status has to be
		// read: U_USING_DEFAULT_WARNING is refused, whereas U_USING_FALLBACK_WARNING, where a
		// parent such as "de" answered, still counts as data.
		const bool bHasData = U_SUCCESS(Status) && Status != U_USING_DEFAULT_WARNING;
		if (Bundle)
		{
			ures_close(Bundle);
		}
		return bHasData;
	}

	// The system's language from the usual variables: "de_DE.UTF-8@euro" gives "de_DE".
	FString SystemCultureName()
	{
		for (const char* Variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
		{
			const char* Value = std::getenv(Variable);
			if (!Value || !*Value)
			{
				continue;
			}
			std::string Name(Value);
			Name = Name.substr(0, Name.find_first_of(".@"));
			// "C.UTF-8" has been cut to "C", which names no language. The first variable with a
			// value decides, so the later ones are not consulted.
			if (Name.empty() || Name == "C" || Name == "POSIX")
			{
				return FString();
			}
			return FString(Name.c_str());
		}
		return FString();
	}
}

struct FInternationalization::FState
{
	// Guards Cultures, ReportedNames and Default. It is not recursive, so GetCulture and RefOf
	// must not be called while it is held. Invariant and Native are set during construction and
	// only read afterwards, so their getters take no lock.
	std::mutex Mutex;
	// Cultures by canonical name and by every name they were asked for (keys ignore case).
	TMap<FString, FCultureRef> Cultures;
	FSaidOnce ReportedNames{MaxReportedNames};
	FCulturePtr Invariant;
	FCulturePtr Native;
	FCulturePtr Default;

	void ReportUnknown(const FString& Name)
	{
		if (ReportedNames.First(Name))
		{
			UE_LOG(LogInternationalization, Warning, TEXT("Unknown culture \"%s\" refused"), *FShownText::Plain(Name, MaxCultureNameLength.Get()));
		}
	}
};

FInternationalization& FInternationalization::Get()
{
	// Never destroyed: texts may be formatted while other statics shut down.
	static FInternationalization* const Instance = new FInternationalization();
	return *Instance;
}

FInternationalization::FInternationalization() : State(std::make_unique<FState>())
{
	UErrorCode Status = U_ZERO_ERROR;
	u_init(&Status);
	if (U_FAILURE(Status))
	{
		UE_LOG(LogInternationalization, Error, TEXT("The cultures' data could not be loaded (%s)"), UTF8_TO_TCHAR(u_errorName(Status)));
	}
	// Built straight from the root locale and kept out of the Cultures map, which is why RefOf has
	// to test for it separately.
	State->Invariant = FCulturePtr(new FCulture(std::make_unique<FCulture::FImpl>(icu::Locale::getRoot(), true)));
	State->Native = GetCulture(NativeCultureName);
	if (!State->Native)
	{
		// Without data every culture is the invariant one.
		State->Native = State->Invariant;
	}
	CurrentLanguage.store(State->Native.Get(), std::memory_order_release);
	CurrentLocale.store(State->Native.Get(), std::memory_order_release);
}

FInternationalization::~FInternationalization() = default;

// Returns null for a refused name, otherwise the one shared object for that culture. "de_DE" and
// "de-DE" reach the same object: both spellings become keys, so a repeated request ends at the
// first lookup. The lock is held throughout, so two threads cannot build the same culture twice.
FCulturePtr FInternationalization::GetCulture(const FString& InCultureName)
{
	const FString Name = InCultureName.TrimStartAndEnd();
	std::lock_guard Lock(State->Mutex);
	if (const FCultureRef* Found = State->Cultures.Find(Name))
	{
		return FCulturePtr(*Found);
	}
	if (!IsCultureNameText(Name))
	{
		State->ReportUnknown(Name);
		return nullptr;
	}
	FString Tag = Name.Replace(TEXT("_"), TEXT("-"));
	UErrorCode Status = U_ZERO_ERROR;
	const icu::Locale Locale = icu::Locale::forLanguageTag(TCHAR_TO_UTF8(*Tag), Status);
	const char* Language = Locale.getLanguage();
	// Parsing alone proves little, as a well-formed tag may name nothing real. Variants are
	// refused too, such as the "1996" in "de-1996".
	if (U_FAILURE(Status) || Locale.isBogus() || Language[0] == '\0' || std::strcmp(Language, "und") == 0 || Locale.getVariant()[0] != '\0'
		|| !IsKnownRegion(Locale.getCountry()) || !IsKnownScript(Locale.getScript()) || !HasLanguageData(Locale))
	{
		State->ReportUnknown(Name);
		return nullptr;
	}
	auto Impl = std::make_unique<FCulture::FImpl>(Locale, false);
	const FString Canonical = Impl->Name;
	FCultureRef Culture = [&]() {
		if (const FCultureRef* Existing = State->Cultures.Find(Canonical))
		{
			return *Existing;
		}
		FCultureRef Made(new FCulture(std::move(Impl)));
		State->Cultures.Add(Canonical, Made);
		return Made;
	}();
	State->Cultures.Add(Name, Culture);
	return FCulturePtr(Culture);
}

FCultureRef FInternationalization::GetInvariantCulture() const
{
	return State->Invariant.ToSharedRef();
}

FCultureRef FInternationalization::GetNativeCulture() const
{
	return State->Native.ToSharedRef();
}

FCultureRef FInternationalization::GetDefaultCulture()
{
	{
		std::lock_guard Lock(State->Mutex);
		if (State->Default)
		{
			return State->Default.ToSharedRef();
		}
	}
	// Done with the lock released, because GetCulture takes the same mutex and would deadlock. Two
	// threads may both get this far; the later store wins.
	const FString SystemName = SystemCultureName();
	FCulturePtr Culture = SystemName.IsEmpty() ? nullptr : GetCulture(SystemName);
	std::lock_guard Lock(State->Mutex);
	State->Default = Culture ? Culture : State->Native;
	return State->Default.ToSharedRef();
}

// Turns a raw current pointer into a counted reference by looking its name up among the cached
// cultures. The pointer must not be null; the constructor and SetCurrent store only non-null ones.
FCultureRef FInternationalization::RefOf(const FCulture* Culture) const
{
	std::lock_guard Lock(State->Mutex);
	if (Culture == State->Invariant.Get())
	{
		return State->Invariant.ToSharedRef();
	}
	if (const FCultureRef* Found = State->Cultures.Find(Culture->GetName()))
	{
		return *Found;
	}
	return State->Native.ToSharedRef();
}

FCultureRef FInternationalization::GetCurrentLanguage() const
{
	return RefOf(CurrentLanguage.load(std::memory_order_acquire));
}

FCultureRef FInternationalization::GetCurrentLocale() const
{
	return RefOf(CurrentLocale.load(std::memory_order_acquire));
}

bool FInternationalization::SetCurrent(const FString& InCultureName, bool bLanguage, bool bLocale)
{
	const FCulturePtr Culture = GetCulture(InCultureName);
	if (!Culture)
	{
		return false;
	}
	bool bChanged = false;
	if (bLanguage)
	{
		// exchange hands back the previous pointer, so a store by another thread cannot slip in
		// between reading and writing. Comparing pointers is enough because GetCulture gives one
		// object per culture.
		bChanged |= CurrentLanguage.exchange(Culture.Get(), std::memory_order_acq_rel) != Culture.Get();
	}
	if (bLocale)
	{
		bChanged |= CurrentLocale.exchange(Culture.Get(), std::memory_order_acq_rel) != Culture.Get();
	}
	if (bChanged)
	{
		UE_LOG(LogInternationalization, Log, TEXT("Culture: language %s, locale %s"), *GetCurrentLanguageUnchecked().GetName(), *GetCurrentLocaleUnchecked().GetName());
		// The state's mutex is free here, so listeners can call the getters and setters without
		// deadlocking.
		CultureChangedEvent.Broadcast();
	}
	return true;
}

bool FInternationalization::SetCurrentCulture(const FString& InCultureName) { return SetCurrent(InCultureName, true, true); }
bool FInternationalization::SetCurrentLanguage(const FString& InCultureName) { return SetCurrent(InCultureName, true, false); }
bool FInternationalization::SetCurrentLocale(const FString& InCultureName) { return SetCurrent(InCultureName, false, true); }

// Sources are tried from strongest to weakest: command line, user settings, game config, engine
// config, then the system's language. With culture=xx on the command line and Culture=de in the
// game config, "xx" is refused and German is set.
void FInternationalization::InitializeCurrentCulture()
{
	TArray<FString> Requested;
	FString Value;
	if (FParse::Value(FCommandLine::Get(), TEXT("culture="), Value))
	{
		Requested.Add(Value);
	}
	if (GConfig)
	{
		for (const FString* Ini : {&GGameUserSettingsIni, &GGameIni, &GEngineIni})
		{
			if (!Ini->IsEmpty() && GConfig->GetString(TEXT("Internationalization"), TEXT("Culture"), Value, *Ini))
			{
				Requested.Add(Value);
			}
		}
	}
	for (const FString& Name : Requested)
	{
		// An unknown name is logged by GetCulture; the next source is tried.
		if (!Name.TrimStartAndEnd().IsEmpty() && SetCurrentCulture(Name))
		{
			return;
		}
	}
	SetCurrentCulture(GetDefaultCulture()->GetName());
}

void FInternationalization::GetCultureNames(TArray<FString>& OutCultureNames) const
{
	OutCultureNames.Reset();
	int32_t Count = 0;
	const icu::Locale* Locales = icu::Locale::getAvailableLocales(Count);
	for (int32_t i = 0; i < Count; ++i)
	{
		UErrorCode Status = U_ZERO_ERROR;
		char Tag[ULOC_FULLNAME_CAPACITY] = "";
		// Turns ICU's "de_DE" into "de-DE". A locale with no strict language tag gives a failure
		// status and is left out.
		uloc_toLanguageTag(Locales[i].getName(), Tag, sizeof(Tag), true, &Status);
		if (U_SUCCESS(Status))
		{
			OutCultureNames.Add(FString(Tag));
		}
	}
}

TArray<FString> FInternationalization::GetLocalizedCultureNames(ELocalizationLoadFlags InLoadFlags)
{
	TArray<FString> Names;
	const FString NativeName = GetNativeCulture()->GetName();
	if (EnumHasAnyFlags(InLoadFlags, ELocalizationLoadFlags::Native | ELocalizationLoadFlags::Game))
	{
		Names.Add(NativeName);
	}
	if (EnumHasAnyFlags(InLoadFlags, ELocalizationLoadFlags::Game))
	{
		const FString Folder = FStringTableRegistry::Get().GetLocalizationDirectory();
		TArray<FString> Folders;
		if (!Folder.IsEmpty())
		{
			IFileManager::Get().FindFiles(Folders, *(Folder / TEXT("*")), false, true);
		}
		Folders.Sort([](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
		for (const FString& Entry : Folders)
		{
			// A folder whose name is no culture is skipped. The Contains test keeps out the native
			// culture, already first in the list, and second spellings such as "de_DE" beside
			// "de-DE".
			if (const FCulturePtr Culture = GetCulture(Entry))
			{
				if (!Names.Contains(Culture->GetName()))
				{
					Names.Add(Culture->GetName());
				}
			}
		}
	}
	return Names;
}

TArray<FString> FInternationalization::GetPrioritizedCultureNames(const FString& InCultureName)
{
	const FCulturePtr Culture = GetCulture(InCultureName);
	return Culture ? Culture->GetPrioritizedParentCultureNames() : TArray<FString>();
}
