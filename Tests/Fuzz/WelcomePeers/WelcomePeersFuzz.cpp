// The peer objects of a relay's welcome, whatever a peer's hello made of them: the input is the text
// between the brackets of "peers", in a welcome whose own fields the relay wrote around it (this
// member's id and colour before, its catch-up after). Read as a member reads a welcome (cut as it
// comes, FVornicLongWelcome, then taken by the intake's head or read again peer by peer,
// VornicRelayPeerList), and read again peer by peer as it came: the member is always admitted, with
// the relay's own fields as the relay wrote them and a list of its peers.
#include "Collab/VornicCollab.h"
#include "Collab/VornicLongWelcome.h"
#include "Collab/VornicRelayPeerList.h"
#include "Dom/JsonObject.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
[[noreturn]] void Differ(const char* What, const std::string& Text)
{
	std::fprintf(stderr, "%s on: %.200s\n", What, Text.c_str());
	std::abort();
}

// The frame as the intake takes it: read at once, or read again peer by peer; null when refused.
TSharedPtr<FJsonObject> TakenAsTheIntakeTakesIt(FString Text)
{
	int32 From = -1;
	bool bPeerList = false;
	if (!VornicCollab::RelaySenderOf(Text, From) && !VornicRelayPeerList::TakeMended(TEXT("fuzz"), Text, bPeerList))
	{
		return nullptr;
	}
	return VornicCollab::FromRelayText(Text);
}

void CheckAdmitted(const TSharedPtr<FJsonObject>& Read, const char* How, const std::string& Text)
{
	if (!Read.IsValid())
	{
		Differ(How, Text);
	}
	FString Type;
	double Id = 0.0;
	double Color = 0.0;
	double SyncFrom = 0.0;
	const TArray<TSharedPtr<FJsonValue>>* Peers = nullptr;
	if (!Read->TryGetStringField(TEXT("t"), Type) || Type != TEXT("welcome") || Read->HasField(TEXT("from")) || !Read->TryGetNumberField(TEXT("id"), Id) || Id != 7.0
		|| !Read->TryGetNumberField(TEXT("color"), Color) || Color != 7.0 || !Read->TryGetNumberField(TEXT("syncFrom"), SyncFrom) || SyncFrom != 1.0
		|| !Read->TryGetArrayField(TEXT("peers"), Peers))
	{
		Differ("the member is admitted without the relay's own fields", Text);
	}
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const std::string Text = "{\"t\":\"welcome\",\"id\":7,\"color\":7,\"peers\":[" + std::string(reinterpret_cast<const char*>(Data), Size) + "],\"syncFrom\":1}";
	FVornicLongWelcome Cut(64, 256, 1 << 20);
	FString Kept;
	if (!Cut.Cut(Text.data(), Text.size(), Kept))
	{
		Differ("the welcome is refused as it is cut", Text);
	}
	CheckAdmitted(TakenAsTheIntakeTakesIt(Kept), "the cut welcome is refused", Text);
	CheckAdmitted(TakenAsTheIntakeTakesIt(FString(std::string_view(Text))), "the welcome as it came is refused", Text);
	return 0;
}
