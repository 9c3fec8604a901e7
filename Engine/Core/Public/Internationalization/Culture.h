// FCulture: one language and region as the cultures' data (ICU) describes it: its names (in
// English, in itself and in the current language), its script and writing direction, and the
// data that formats numbers, dates and plurals for it. Cultures are made by FInternationalization
// (GetCulture) and live as long as the process; they are immutable and safe to use on any thread.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Internationalization/CulturePointer.h"

#include <memory>

class CORE_API FCulture
{
public:
	struct FImpl;

	explicit FCulture(std::unique_ptr<FImpl> InImpl);
	~FCulture();
	FCulture(const FCulture&) = delete;
	FCulture& operator=(const FCulture&) = delete;

	// The culture's code, such as "de-DE", "ar" or "zh-Hans-CN" ("" for the invariant culture).
	const FString& GetName() const;
	// The culture's name in the current language ("German (Germany)" under English).
	FString GetDisplayName() const;
	const FString& GetEnglishName() const;
	// The culture's name for itself ("Deutsch (Deutschland)", "日本語 (日本)").
	const FString& GetNativeName() const;
	// The language alone in itself ("Deutsch") and the region alone in the language ("Deutschland").
	const FString& GetNativeLanguage() const;
	const FString& GetNativeRegion() const;
	// The parts of the code: "de", "deu", "DE", "Hans" (empty when the code has none).
	const FString& GetTwoLetterISOLanguageName() const;
	const FString& GetThreeLetterISOLanguageName() const;
	const FString& GetRegion() const;
	const FString& GetScript() const;
	// True for cultures written right to left (Arabic, Hebrew, Persian, Urdu, ...).
	bool IsRightToLeft() const;
	// This culture's name and those of its parents, most specific first: "zh-Hans-CN", "zh-CN",
	// "zh-Hans", "zh". The invariant culture has none.
	TArray<FString> GetPrioritizedParentCultureNames() const;

	const FImpl& GetImpl() const { return *Impl; }

private:
	std::unique_ptr<FImpl> Impl;
};
