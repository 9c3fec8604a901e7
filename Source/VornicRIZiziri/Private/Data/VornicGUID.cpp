#include "Data/VornicGUID.h"

const FVornicGUID FVornicGUID::InvalidGUID;
const FGuid FVornicGUID::MainAnimationGUID(2, 2, 2, 2);
const FGuid FVornicGUID::InitialSceneStateGUID(1, 1, 1, 1);
const FVornicGUID FVornicGUID::PlayerGUID(0, FGuid::NewGuid());

FVornicGUID::FVornicGUID(int32 InPackageID, const FString& Text) : PackageID(InPackageID)
{
	FGuid Parsed;
	if (FGuid::Parse(Text, Parsed))
	{
		Guid = Parsed;
	}
}

FString FVornicGUID::ToString() const
{
	return FString::Printf(TEXT("%d:%s"), PackageID, *Guid.ToString());
}
