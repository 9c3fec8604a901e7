// The relay's welcome (its "peers") and join (its "peer") list peers with what each peer's hello
// said of itself, copied as the peer wrote it: one peer's value that a frame's readers refuse (a
// number out of range, a control character in a string, a name given twice in an object of its
// own, a stray bracket or quote in a value copied as it came) would refuse the whole frame, and
// with it this machine's welcome and every other peer. So such a frame, once refused, is read again
// peer by peer, each peer object by one reading that finds both where it ends and its fields (a
// field's value told apart as a lax writer copies it: a string to the next quote no backslash
// escapes, an array or object to its matching bracket, its strings skipped, anything else to the
// next comma, closing brace of the object or white space): a field whose name or value the readers
// refuse (read where it stands, its nesting counted from the frame's top), and a field named more
// than once in its peer object, is left out, as if the hello had not said it (a peer record reads
// its default there). A peer object that cannot be told apart so is left out with the peers listed
// after it: the relay's own fields are then found around the peers, those before them as read and
// those after them from the frame's end (VornicRelayTail), so that the member is still admitted
// with its own fields. The relay's own part is not mended: a fault there still refuses the frame.
#pragma once

#include "CoreMinimal.h"

namespace VornicRelayPeerList
{
	// For a text the relay frame readers refused: true when it is the relay's own welcome or join
	// (an object whose "t" is "welcome" or "join", in any case, with no "from" at its top level), its
	// type in OutType; then OutMended is the text with its peers' refused fields left out (and the
	// peer objects that cannot be read, counted in OutPeersLeftOut), or empty when nothing was left
	// out or the relay's own part cannot be read as above. False for anything else.
	VORNICRIZIZIRI_API bool LeaveOutRefusedFields(const FString& Text, FString& OutMended, FString& OutType, int32* OutPeersLeftOut = nullptr);

	// For a frame whose head (VornicCollab::RelayHeadOf) was refused, on the relay socket Label:
	// true when it is the relay's own welcome or join that the head takes once its peers' refused
	// fields are left out (Text rewritten so). A welcome or join refused all the same is said in
	// one line (bOutPeerList then set), and so is a peer object left out; anything else is left to
	// the caller.
	VORNICRIZIZIRI_API bool TakeMended(const FString& Label, FString& Text, bool& bOutPeerList);
}
