// Shared declarations of the JSON module: its log category, the nesting limit of documents and the
// grammar of its scalars.
#pragma once

#include "CoreMinimal.h"
#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogJson, Log, All);

namespace UE::Json
{
	// Deepest nesting of objects and arrays that the reader accepts and the serializer writes.
	inline constexpr int32 MaxNestingDepth = 1024;

	// The nesting every reader of a text accepts: Engine ini [Json] MaxNestingDepth, at most (and by
	// default) MaxNestingDepth.
	JSON_API int32 GetMaxReadNesting();

	// Whether Text is, whole, a JSON value other than a string, an array or an object that the
	// readers read: a number of the grammar and in range, true, false or null (for readers that take
	// a text apart themselves).
	JSON_API bool IsScalarText(const FString& Text);
}
