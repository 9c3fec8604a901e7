/*
 * Reads and writes math and colour types in the config cache as plain strings. The getters share
 * GetParsed, which fetches the text with GetString and hands it to the type's own InitFromString.
 * The setters go the other way through ToString and SetString, so the stored format is whatever
 * the type itself prints and parses.
 */
#include "Misc/ConfigCacheIni.h"

#include "Math/Color.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"

namespace
{
	// Reads a value through the type's InitFromString; Value is unchanged when that fails.
	template <typename T>
	bool GetParsed(FConfigCacheIni& Cache, const TCHAR* Section, const TCHAR* Key, T& Value, const FString& Filename)
	{
		// A missing key and text that does not parse both end in false, so a caller can preset
		// Value with its default and ignore the result.
		FString Text;
		if (!Cache.GetString(Section, Key, Text, Filename))
		{
			return false;
		}
		// Parsing works on a copy because InitFromString may fill some components before it fails.
		// The copy starts from Value, so a component that a successful parse leaves alone keeps
		// the caller's number.
		T Parsed = Value;
		if (!Parsed.InitFromString(Text))
		{
			return false;
		}
		Value = Parsed;
		return true;
	}
}

bool FConfigCacheIni::GetVector(const TCHAR* Section, const TCHAR* Key, FVector& Value, const FString& Filename) { return GetParsed(*this, Section, Key, Value, Filename); }
bool FConfigCacheIni::GetVector2D(const TCHAR* Section, const TCHAR* Key, FVector2D& Value, const FString& Filename) { return GetParsed(*this, Section, Key, Value, Filename); }
bool FConfigCacheIni::GetVector4(const TCHAR* Section, const TCHAR* Key, FVector4& Value, const FString& Filename) { return GetParsed(*this, Section, Key, Value, Filename); }
bool FConfigCacheIni::GetRotator(const TCHAR* Section, const TCHAR* Key, FRotator& Value, const FString& Filename) { return GetParsed(*this, Section, Key, Value, Filename); }
bool FConfigCacheIni::GetColor(const TCHAR* Section, const TCHAR* Key, FColor& Value, const FString& Filename) { return GetParsed(*this, Section, Key, Value, Filename); }
bool FConfigCacheIni::GetLinearColor(const TCHAR* Section, const TCHAR* Key, FLinearColor& Value, const FString& Filename) { return GetParsed(*this, Section, Key, Value, Filename); }

// The string made by ToString is a temporary that lives until the end of the full expression, so
// the pointer passed on is valid only during the SetString call.
void FConfigCacheIni::SetVector(const TCHAR* Section, const TCHAR* Key, const FVector& Value, const FString& Filename) { SetString(Section, Key, *Value.ToString(), Filename); }
void FConfigCacheIni::SetVector2D(const TCHAR* Section, const TCHAR* Key, const FVector2D& Value, const FString& Filename) { SetString(Section, Key, *Value.ToString(), Filename); }
void FConfigCacheIni::SetVector4(const TCHAR* Section, const TCHAR* Key, const FVector4& Value, const FString& Filename) { SetString(Section, Key, *Value.ToString(), Filename); }
void FConfigCacheIni::SetRotator(const TCHAR* Section, const TCHAR* Key, const FRotator& Value, const FString& Filename) { SetString(Section, Key, *Value.ToString(), Filename); }
void FConfigCacheIni::SetColor(const TCHAR* Section, const TCHAR* Key, const FColor& Value, const FString& Filename) { SetString(Section, Key, *Value.ToString(), Filename); }
void FConfigCacheIni::SetLinearColor(const TCHAR* Section, const TCHAR* Key, const FLinearColor& Value, const FString& Filename) { SetString(Section, Key, *Value.ToString(), Filename); }
