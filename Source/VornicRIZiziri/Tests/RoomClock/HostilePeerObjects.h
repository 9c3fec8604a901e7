// Peer objects of the relay's welcome and join as a hostile guest's hello makes them, for the tests
// of every reader of a peer list: what the guest's hello said, spliced after the relay's own "id"
// and "color" of its peer object (as the test relay writes it, copying each value as it came), in a
// welcome that lists a peer before it and after it and names its catch-up after the list, and in a
// join; and each peer object cut short at every byte. Whatever the guest wrote, the member is
// admitted with the relay's own fields, and the peer before the guest's is listed.
#pragma once

#include "Dom/JsonObject.h"

#include <functional>
#include <string>
#include <vector>

namespace VornicHostilePeers
{
	struct FCase
	{
		const char* What;
		// The fields after the relay's own, as they stand in the peer object.
		std::string Fields;
	};

	inline std::vector<FCase> Cases()
	{
		return {
			{"a closing bracket after a number", R"("name":"Eve","uid":1])"},
			{"an opening bracket after a number", R"("name":"Eve","uid":1[)"},
			{"a brace after a number", R"("name":"Eve","uid":1{)"},
			{"a quote after a number", R"("name":"Eve","uid":1")"},
			{"a quote after a word", R"("name":N","uid":31)"},
			{"a quote in the avatar", R"("name":"Eve","avatar":a")"},
			{"stray brackets and quotes in every field", R"("name":E]v"e,"avatar":a[[,"lhand":l{{,"rhand":r"],"voice":v"[{,"uid":3]1")"},
			{"an array never closed", R"("name":"Eve","avatar":[1,2)"},
			{"a brace for a value", R"("name":"Eve","avatar":})"},
			{"a string never closed", R"("name":"Eve)"},
			{"an escape that takes the closing quote", R"("name":"Eve\")"},
			{"an escape that ends a string", R"("name":"Eve\\","uid":31)"},
			{"an escape cut short by the closing quote", R"("name":"Eve\u00","uid":31)"},
			{"a raw NUL in a string", std::string("\"name\":\"E\0ve\",\"uid\":31", 22)},
			{"a raw NUL in a number", std::string("\"name\":\"Eve\",\"uid\":3\0" "1", 22)},
			{"a comma too many", R"("name":"Eve","uid":31,)"},
			{"a colon missing", R"("name":"Eve","uid" 31)"},
			{"a value that ends the peers and names the relay's own field again", R"("name":"Eve"}],"id":9,"p":[{"x":1)"},
			{"a value that ends the peers, names the relay's own field again and a long one",
				R"("name":"Eve"}],"id":9,")" + std::string(80, 'p') + R"(":[{"x":1)"},
		};
	}

	// The guest's peer object (id 2) with those fields.
	inline std::string PeerObject(const std::string& Fields) { return "{\"id\":2,\"color\":2," + Fields + "}"; }

	// The relay's welcome to the member (id 7) listing Ada (1), the guest's object as given and Cy
	// (3), catching up from Ada; and its join of the guest.
	inline std::string Welcome(const std::string& Guest)
	{
		return "{\"t\":\"welcome\",\"id\":7,\"color\":7,\"peers\":[{\"id\":1,\"color\":1,\"name\":\"Ada\"}," + Guest + ",{\"id\":3,\"color\":3,\"name\":\"Cy\"}],\"syncFrom\":1}";
	}
	inline std::string Join(const std::string& Guest) { return "{\"t\":\"join\",\"peer\":" + Guest + "}"; }

	// What a member must read of such a frame (Read: the message it reads, null when the frame is
	// refused): a welcome always, with the relay's own fields and Ada first, every peer it lists one
	// of the three with its own id and colour; a join, when read, the relay's, of the guest or of
	// nobody. Empty when it is so, else what is wrong.
	template <typename FObject>
	std::string Misread(const FObject& Read, bool bJoin)
	{
		if (!Read.IsValid())
		{
			return bJoin ? std::string() : "the welcome is refused";
		}
		FString Type;
		if (!Read->TryGetStringField(TEXT("t"), Type) || Type != (bJoin ? TEXT("join") : TEXT("welcome")) || Read->HasField(TEXT("from")))
		{
			return "it is read as another frame";
		}
		const auto IsListed = [](const TSharedPtr<FJsonObject>& Peer) {
			double Id = -1.0;
			double Color = -1.0;
			return Peer->TryGetNumberField(TEXT("id"), Id) && Peer->TryGetNumberField(TEXT("color"), Color) && Id == Color && Id >= 1.0 && Id <= 3.0;
		};
		if (bJoin)
		{
			const TSharedPtr<FJsonObject>* Peer = nullptr;
			return !Read->TryGetObjectField(TEXT("peer"), Peer) || IsListed(*Peer) ? std::string() : "the join's peer is not the guest";
		}
		double Id = 0.0;
		double Color = 0.0;
		double SyncFrom = 0.0;
		const TArray<TSharedPtr<FJsonValue>>* Peers = nullptr;
		if (!Read->TryGetNumberField(TEXT("id"), Id) || Id != 7.0 || !Read->TryGetNumberField(TEXT("color"), Color) || Color != 7.0
			|| !Read->TryGetNumberField(TEXT("syncFrom"), SyncFrom) || SyncFrom != 1.0 || !Read->TryGetArrayField(TEXT("peers"), Peers) || Peers->IsEmpty())
		{
			return "the relay's own fields are not read";
		}
		for (int32 Index = 0; Index < Peers->Num(); ++Index)
		{
			const TSharedPtr<FJsonObject> Peer = (*Peers)[Index]->AsObject();
			if (!Peer.IsValid() || !IsListed(Peer) || (Index == 0 && Peer->GetStringField(TEXT("name")) != TEXT("Ada")))
			{
				return "a peer is listed otherwise than the relay listed it";
			}
		}
		return std::string();
	}

	// Each welcome and join of every case and every cut, with what it is.
	inline void ForEachFrame(const std::function<void(const std::string& What, const std::string& Text, bool bJoin)>& Each)
	{
		for (const FCase& Case : Cases())
		{
			const std::string Guest = PeerObject(Case.Fields);
			Each(Case.What, Welcome(Guest), false);
			Each(Case.What, Join(Guest), true);
		}
		const std::string Whole = PeerObject(R"("name":"Eve","uid":31,"avatar":"a\"b","lhand":[1,{"x":"]"}])");
		for (size_t Cut = 0; Cut < Whole.size(); ++Cut)
		{
			const std::string What = "cut after " + std::to_string(Cut) + " bytes";
			Each(What, Welcome(Whole.substr(0, Cut)), false);
			Each(What, Join(Whole.substr(0, Cut)), true);
		}
	}
}
