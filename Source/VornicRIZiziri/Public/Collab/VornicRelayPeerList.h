// The relay's welcome (its "peers") and join (its "peer") list peers with what each peer's hello
// said of itself, copied as the peer wrote it: one peer's value that a frame's readers refuse (a
// number out of range, a control character in a string, a name given twice in an object of its
// own) would refuse the whole frame, and with it this machine's welcome and every other peer. So
// such a frame, once refused, is read again peer by peer: a field of a peer object whose name or
// value the readers refuse (read where it stands, its nesting counted from the frame's top), and a
// field named more than once in its peer object, is left out, as if the hello had not said it (a
// peer record reads its default there). The rest of the frame is the relay's own and is not mended:
// a fault there still refuses the frame. Values are told apart as a lax writer copies them: a
// string to the next quote no backslash escapes, an array or object to its matching bracket (its
// strings skipped), anything else to the next comma, closing bracket of its container or white space.
#pragma once

#include "CoreMinimal.h"

namespace VornicRelayPeerList
{
	// For a text the relay frame readers refused: true when it is the relay's own welcome or join
	// (an object whose "t" is "welcome" or "join", in any case, with no "from" at its top level), its
	// type in OutType; then OutMended is the text with its peers' refused fields left out, or empty
	// when no peer object was refused or the text cannot be told apart as above. False for anything
	// else.
	VORNICRIZIZIRI_API bool LeaveOutRefusedFields(const FString& Text, FString& OutMended, FString& OutType);

	// For a frame whose head (VornicCollab::RelayHeadOf) was refused, on the relay socket Label:
	// true when it is the relay's own welcome or join that the head takes once its peers' refused
	// fields are left out (Text rewritten so). A welcome or join refused all the same is said in
	// one line (bOutPeerList then set); anything else is left to the caller.
	VORNICRIZIZIRI_API bool TakeMended(const FString& Label, FString& Text, bool& bOutPeerList);
}
