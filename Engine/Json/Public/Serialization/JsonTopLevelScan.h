// Checks a whole text by the readers' grammar without making its values, handing out the members of
// its top-level object as they are met: for a receiver that needs a field or two of a document
// before it reads the rest (the sender of a frame that waits to be read). It accepts exactly the
// texts FJsonSerializer reads as an object (the nesting limit and all); names given twice are the
// caller's to judge, unless it is told to refuse them (in any object, as FJsonCompactDocument's
// RefuseNamesGivenTwice refuses them).
#pragma once

#include "CoreMinimal.h"
#include "Serialization/JsonTypes.h"
#include "Templates/Function.h"

// One member of the top-level object. Name and String point into the text or into the scan's own
// buffer, valid only during the call that hands the member out.
struct FJsonTopLevelMember
{
	// The name, unescaped.
	const TCHAR* Name = nullptr;
	int32 NameLen = 0;
	// The value's kind; for a number its value, for a boolean its value, for a string its text
	// (unescaped). An array's or object's contents are checked, not handed out.
	EJson Type = EJson::None;
	double Number = 0.0;
	bool bBoolean = false;
	const TCHAR* String = nullptr;
	int32 StringLen = 0;

	// Whether the name is Other, compared as FJsonObject compares names (ignoring case).
	JSON_API bool NameIs(const TCHAR* Other) const;
	// Whether the value is the string Other, to the letter.
	JSON_API bool StringIs(const TCHAR* Other) const;
};

class JSON_API FJsonTopLevelScan
{
public:
	enum class EFlags : uint8
	{
		None = 0,
		// Refuse a text where some object names a member twice (names compared as FJsonObject
		// compares them: ignoring case).
		RefuseNamesGivenTwice = 1,
	};

	// True when Text is one JSON document whose top level is an object and OnMember (called for each
	// of its members in order, up to a name given twice when that is refused) never returned false;
	// bOutNamedTwice (when given) says whether it was refused for a name given twice.
	static bool Scan(const FString& Text, TFunctionRef<bool(const FJsonTopLevelMember&)> OnMember, EFlags Flags = EFlags::None, bool* bOutNamedTwice = nullptr);
};

ENUM_CLASS_FLAGS(FJsonTopLevelScan::EFlags);
