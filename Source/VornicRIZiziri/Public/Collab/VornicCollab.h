// The helpers every collaboration message goes through: tolerant JSON readers and writers, the exact
// number text, GUID normalising, peer colours, the relay address and the (always off) trace switch.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"

struct FJsonReadCheck;

namespace VornicCollab
{
	// The object as condensed JSON text (no white space), as the relay carries it.
	VORNICRIZIZIRI_API FString ToJson(const TSharedRef<FJsonObject>& Object);
	// The JSON object of a text; null for anything else (invalid JSON, an array, a number, a string).
	VORNICRIZIZIRI_API TSharedPtr<FJsonObject> FromJson(const FString& Text);
	// Whether some object of the text names a member twice, names compared as an object compares them
	// (after unescaping, ignoring case): a reader would keep only one of the two values.
	VORNICRIZIZIRI_API bool HasDuplicateNames(const FString& Text);
	// The JSON object of a relay frame: null for anything FromJson refuses and for a text that names
	// a member twice, so that no field of a message means one thing to one reader and another to the
	// next. The frame is read whole at once, into a compact form (FJsonCompactDocument) that holds a
	// few bytes per character while the frame waits: its top level is made at once, each of its
	// arrays and objects when it is first asked for. The transform rows of its "state" are read
	// straight into numbers (FVornicXfRowsValue). bOutNamedTwice (when given) tells a refusal for a
	// name given twice from any other; OutBytes (when given) what the frame holds (FRelayFrameBytes;
	// for a text it refuses, what the reading built and the steps it took before it stopped).
	struct FRelayFrameBytes
	{
		// The heap bytes the read frame holds beside its text: as read (its top level made, the rest
		// in its compact form), and once made whole (MakeWhole), as FJsonCompactDocument::ModelBytesOf
		// counts a model.
		int64 Compact = 0;
		int64 Whole = 0;
		// The steps its reading took (FJsonCompactDocument::StepsOfReading): about one a character.
		int64 Steps = 0;
		// Its reading was stopped midway by its check.
		bool bStopped = false;
	};
	// With a Check, the reading is asked as it goes whether it goes on (FJsonReadCheck): one it stops
	// is refused, bStopped in OutBytes.
	VORNICRIZIZIRI_API TSharedPtr<FJsonObject> FromRelayText(const FString& Text, bool* bOutNamedTwice = nullptr, FRelayFrameBytes* OutBytes = nullptr, const FJsonReadCheck* Check = nullptr);
	// Makes every array and object of a frame's top level that still waits in its compact form, on
	// the calling thread (a thread that frees the frame too is best: building and freeing a large
	// frame's model is most of its cost), a long one with up to Workers threads together (the
	// calling one among them). Nothing for a frame that is whole.
	VORNICRIZIZIRI_API void MakeWhole(const FJsonObject& Frame, int32 Workers = 1);
	// Lets go of a frame (the caller's reference), a long one made whole with up to Workers threads
	// together (the calling one among them) where nothing else holds it: its arrays' elements are let
	// go in runs of about equal count. What another holder holds of it is kept.
	VORNICRIZIZIRI_API void LetGoWhole(TSharedPtr<FJsonObject>& Frame, int32 Workers);
	// Any thread: whether nothing of the frame's top level waits in its compact form any more.
	VORNICRIZIZIRI_API bool IsWhole(const FJsonObject& Frame);
	// What a relay frame's text says of it before it is read: its sender and its message type.
	struct FVornicRelayHead
	{
		// The peer its "from" names (VornicRelayKinds::PeerOfNumber); -1 for the relay's own frame,
		// the one kind without "from".
		int32 From = -1;
		// Its "t" when that is a string, else empty.
		FString Type;
	};
	// The head of a frame, read from its top level without making any value; the rest is only
	// checked, by the readers' own grammar and their refusal of names given twice. False for a text
	// that is no JSON object, for a "from" that names no peer (such a frame is nobody's, never the
	// relay's own) and for a text where some object names a member twice (compared after unescaping,
	// ignoring case, as bOutNamedTwice then says). FromRelayText refuses exactly these but the "from"
	// naming no peer, which every sender rule refuses.
	VORNICRIZIZIRI_API bool RelayHeadOf(const FString& Text, FVornicRelayHead& Out, bool* bOutNamedTwice = nullptr);
	// RelayHeadOf's sender alone.
	VORNICRIZIZIRI_API bool RelaySenderOf(const FString& Text, int32& OutFrom, bool* bOutNamedTwice = nullptr);
	// A JSON value as text: strings as they are, numbers through NumberText, booleans as "true" or
	// "false", Default for anything else.
	VORNICRIZIZIRI_API FString JsonText(const TSharedPtr<FJsonValue>& Value, const FString& Default);
	VORNICRIZIZIRI_API FString JsonString(const TSharedPtr<FJsonObject>& Object, const FString& Key, const FString& Default);
	// Numbers as they are, numeric strings parsed, booleans as 1 and 0.
	VORNICRIZIZIRI_API double JsonNumber(const TSharedPtr<FJsonObject>& Object, const FString& Key, double Default);
	// JsonNumber as an int32: clamped into its range, Default for a value that is not finite.
	VORNICRIZIZIRI_API int32 JsonWhole(const TSharedPtr<FJsonObject>& Object, const FString& Key, int32 Default);
	// Booleans as they are, numbers other than 0, and the strings "true" and "1" (any case).
	VORNICRIZIZIRI_API bool JsonBool(const TSharedPtr<FJsonObject>& Object, const FString& Key, bool Default);
	// Out gets the array's elements (anything but a number as 0); true when it has MinCount or more.
	VORNICRIZIZIRI_API bool JsonNumbers(const TSharedPtr<FJsonObject>& Object, const FString& Key, TArray<double>& Out, int32 MinCount);
	VORNICRIZIZIRI_API TSharedPtr<FJsonValue> NumberArray(const TArray<double>& Numbers);
	// The shortest of "%.15g", "%.16g" and "%.17g" that reads back to the same double.
	VORNICRIZIZIRI_API FString NumberText(double Value);
	// Braces removed, trimmed and lower-cased.
	VORNICRIZIZIRI_API FString NormGuid(const FString& Text);
	// The text is one NormGuid leaves as it is (lower-case hex digits and hyphens only).
	VORNICRIZIZIRI_API bool IsNormalGuidText(const FString& Text);
	// One of eight fixed colours, by the colour number's low three bits.
	VORNICRIZIZIRI_API FLinearColor PeerColor(int32 Number);
	// The relay's WebSocket address: the engine setting "RelayUrl" of the collaboration section, else
	// the built-in secure address. Read at every call.
	VORNICRIZIZIRI_API FString GetRelayUrl();
	// Whether a secret may travel to this address: a secure "wss" address, or any on this machine.
	VORNICRIZIZIRI_API bool MayCarryToken(const FString& Url);
	// What a lobby member or a room's guest is shown while no machine can be taken for the host.
	VORNICRIZIZIRI_API FString HostUnreachableNotice();
	// GUID text (32 hexadecimal digits, with or without the four dashes and braces), as lobby and
	// package ids from peers and chat must be before they go into a request path.
	VORNICRIZIZIRI_API bool IsGuidText(const FString& Text);
	// Collaboration tracing: off, so trace lines are never written.
	VORNICRIZIZIRI_API bool IsTracing();
	VORNICRIZIZIRI_API void Trace(const FString& Line);
	// The text on one line, cut to 120 characters (an ellipsis ends a cut one), for trace lines.
	VORNICRIZIZIRI_API FString TraceText(const FString& Text);
	VORNICRIZIZIRI_API FString TraceQuoted(const FString& Text);

	// The message types of a user's pose frame and of a room event on the relay.
	inline constexpr const TCHAR* PoseType = TEXT("pose");
	inline constexpr const TCHAR* EvType = TEXT("ev");

	// The settings section of the collaboration endpoints.
	inline const TCHAR* SettingsSection() { return TEXT("/Script/VornicRIZiziri.Collab"); }
}
