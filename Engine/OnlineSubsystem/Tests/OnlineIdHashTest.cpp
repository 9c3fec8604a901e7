// The hashes of user and party ids, which key tables of ids that come from outside.
#include "AimedKeys.h"
#include "AimedSpread.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "OnlineSubsystemTypes.h"

#include <gtest/gtest.h>

namespace
{
	// A party id whose bytes are its text's units and their terminating zero.
	class FOnlineIdHashTestPartyId : public FOnlinePartyId
	{
	public:
		// The text is copied into Id, so the bytes handed out later belong to this object and not
		// to the caller's string.
		explicit FOnlineIdHashTestPartyId(const FString& InId) : Id(InId) {}
		FOnlineIdHashTestPartyId(const FOnlineIdHashTestPartyId& Other) : FOnlinePartyId(), Id(Other.Id) {}

		const uint8* GetBytes() const override { return reinterpret_cast<const uint8*>(*Id); }
		// The terminating zero counts as a unit, so "ab" gives 3 * sizeof(TCHAR) bytes and an
		// empty text still gives one unit.
		int32 GetSize() const override { return (Id.Len() + 1) * int32(sizeof(TCHAR)); }
		bool IsValid() const override { return true; }
		FString ToString() const override { return Id; }
		FString ToDebugString() const override { return Id; }

	private:
		FString Id;
	};

	template <typename IdType>
	TArray<IdType> OnlineIdHashTestIds(const TArray<FString>& Texts)
	{
		TArray<IdType> Ids;
		for (const FString& Text : Texts)
		{
			// FUniqueNetIdString is built from a text and a type name, the party id from its text
			// alone. The same type name goes to each user id, so only the texts tell them apart.
			if constexpr (std::is_same_v<IdType, FUniqueNetIdString>)
			{
				Ids.Emplace(Text, FName(TEXT("Test")));
			}
			else
			{
				Ids.Emplace(Text);
			}
		}
		return Ids;
	}
}

TEST(OnlineIds, IdsAimedAtTheFormerByteHashSpreadOverTheBucketsAsRandomOnesDo)
{
	constexpr int32 Count = 4096;
	const TArray<FString> Aimed = AimedKeys::AimedByteTexts(Count);
	const TArray<FString> Random = AimedKeys::RandomByteTexts(Count);
	// Each id type is compared with random ids of its own type and of equal count.
	AimedKeys::ExpectAimedSpreadAsRandom("user ids", OnlineIdHashTestIds<FUniqueNetIdString>(Aimed), OnlineIdHashTestIds<FUniqueNetIdString>(Random));
	AimedKeys::ExpectAimedSpreadAsRandom("party ids", OnlineIdHashTestIds<FOnlineIdHashTestPartyId>(Aimed), OnlineIdHashTestIds<FOnlineIdHashTestPartyId>(Random));
}
