#include "Data/VornicEntity.h"

#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "UObject/Object.h"

FVornicEntityRef::FVornicEntityRef(IVornicEntity* InEntity) : Entity(InEntity)
{
	if (!InEntity)
	{
		return;
	}
	Key = InEntity->GetEntityGuid();
	if (InEntity->IsUObject())
	{
		bIsUObject = true;
		WeakObject = InEntity->AsUObject();
	}
}

FVornicEntityRef::FVornicEntityRef(const TSharedPtr<IVornicObject>& InObject) : Entity(InObject.Get()), Object(InObject)
{
	if (InObject)
	{
		Key = InObject->GetEntityGuid();
	}
}

UObject* FVornicEntityRef::GetUObject() const
{
	return bIsUObject ? WeakObject.Get() : nullptr;
}

IVornicEntity* FVornicEntityRef::GetEntity() const
{
	if (bIsUObject)
	{
		return WeakObject.IsValid() ? Entity : nullptr;
	}
	return Entity;
}

FVornicEntityRef FVornicEntityRef::ByKey(const FVornicGUID& InKey)
{
	FVornicEntityRef Ref;
	Ref.Key = InKey;
	return Ref;
}

FVornicEntityRef* FVornicEntityRef::Resolve(const UVornicData* Data) const
{
	if (!Data || !Key.IsValid())
	{
		return nullptr;
	}
	UVornicPackage* Package = Data->GetPackage(Key.PackageID);
	return Package ? Package->GetEntityRef(Key) : nullptr;
}

UObject* IVornicActorEntity::AsUObject()
{
	return dynamic_cast<UObject*>(this);
}

const UObject* IVornicActorEntity::AsUObject() const
{
	return dynamic_cast<const UObject*>(this);
}
