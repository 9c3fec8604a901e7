#include "Interfaces/OnlinePartyInterface.h"

#include "Templates/TypeHash.h"

#include <cstring>

bool FOnlinePartyId::operator==(const FOnlinePartyId& Other) const
{
	const int32 Size = GetSize();
	return Size == Other.GetSize() && (Size == 0 || std::memcmp(GetBytes(), Other.GetBytes(), static_cast<size_t>(Size)) == 0);
}

uint32 GetTypeHash(const FOnlinePartyId& Id)
{
	// Over the bytes the comparison compares, keyed as user ids are.
	return UE::Core::KeyedHashOfBytes(Id.GetBytes(), Id.GetSize());
}

const TCHAR* ToString(EPartyState State)
{
	switch (State)
	{
	case EPartyState::None:
		return TEXT("None");
	case EPartyState::CreatePending:
		return TEXT("CreatePending");
	case EPartyState::JoinPending:
		return TEXT("JoinPending");
	case EPartyState::RejoinPending:
		return TEXT("RejoinPending");
	case EPartyState::LeavePending:
		return TEXT("LeavePending");
	case EPartyState::Active:
		return TEXT("Active");
	case EPartyState::Disconnected:
		return TEXT("Disconnected");
	case EPartyState::CleanUp:
		return TEXT("CleanUp");
	}
	return TEXT("Unknown");
}

bool FOnlinePartyData::GetAttribute(const FString& AttrName, FVariantData& OutAttrValue) const
{
	if (const FVariantData* Found = KeyValAttrs.Find(AttrName))
	{
		OutAttrValue = *Found;
		return true;
	}
	return false;
}
