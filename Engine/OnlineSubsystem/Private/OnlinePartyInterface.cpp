#include "Interfaces/OnlinePartyInterface.h"

#include <cstring>

bool FOnlinePartyId::operator==(const FOnlinePartyId& Other) const
{
	const int32 Size = GetSize();
	return Size == Other.GetSize() && (Size == 0 || std::memcmp(GetBytes(), Other.GetBytes(), static_cast<size_t>(Size)) == 0);
}

uint32 GetTypeHash(const FOnlinePartyId& Id)
{
	uint32 Hash = 2166136261u;
	const uint8* Bytes = Id.GetBytes();
	for (int32 Index = 0; Bytes != nullptr && Index < Id.GetSize(); ++Index)
	{
		Hash = (Hash ^ Bytes[Index]) * 16777619u;
	}
	return Hash;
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
