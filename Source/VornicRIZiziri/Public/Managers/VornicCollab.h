// Small helpers of the collaboration room: number and GUID texts as the room writes them, lenient
// reads of JSON values, and the room's trace lines (tracing is off in this build).
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"

namespace VornicCollab
{
	// The shortest of "%.15g", "%.16g" and "%.17g" that reads back to the same double; infinities
	// and NaN in the engine's sanitised float form.
	VORNICRIZIZIRI_API FString NumberText(double Value);
	// A GUID text trimmed, lower-cased and without braces.
	VORNICRIZIZIRI_API FString NormGuid(const FString& Text);
	// A JSON value as text: strings as they are, numbers through NumberText, booleans as "true" or
	// "false", Default for anything else.
	VORNICRIZIZIRI_API FString JsonText(const TSharedPtr<FJsonValue>& Value, const FString& Default);
	VORNICRIZIZIRI_API bool JsonBool(const TSharedPtr<FJsonObject>& Object, const FString& Field, bool bDefault);
	VORNICRIZIZIRI_API double JsonNumber(const TSharedPtr<FJsonObject>& Object, const FString& Field, double Default);
	VORNICRIZIZIRI_API FString JsonString(const TSharedPtr<FJsonObject>& Object, const FString& Field, const FString& Default);
	// An object as condensed JSON text (no white space), as the relay carries it.
	VORNICRIZIZIRI_API FString ToJson(const TSharedRef<FJsonObject>& Object);
	// The JSON object of a text; null for anything else (invalid JSON, an array, a number, a string).
	VORNICRIZIZIRI_API TSharedPtr<FJsonObject> FromJson(const FString& Text);
	// The relay's WebSocket address: the engine setting "RelayUrl" of the collaboration section, else
	// "wss://<RelayHost>/ws" with the setting "RelayHost"; empty when neither is set. Read at every
	// call.
	VORNICRIZIZIRI_API FString GetRelayUrl();
	// A peer's room colour: one of eight fixed colours by the colour number's low three bits.
	VORNICRIZIZIRI_API FLinearColor PeerColor(int32 Number);
	// Collaboration tracing: off, so trace lines are never written.
	VORNICRIZIZIRI_API bool IsTracing();
	VORNICRIZIZIRI_API void Trace(const FString& Line);
	// Text shortened for a trace line.
	VORNICRIZIZIRI_API FString TraceText(const FString& Text);
}
