#include "Data/VornicPackage.h"

void UVornicPackage::AddEntity(const FVornicEntityRef& Ref)
{
	IVornicEntity* Entity = Ref.GetEntity();
	if (!Entity || !Ref.GetKey().IsValid())
	{
		return;
	}
	const bool bKnown = Entities.Contains(Ref.GetKey());
	Entities.Add(Ref.GetKey(), Ref);
	if (!bKnown && Entity->IsNetEntity())
	{
		++NetEntityCount;
		if (Entity->IsNetCopy())
		{
			NetCopies.Add(Ref.GetKey());
		}
		if (Entity->IsNetRuntime())
		{
			NetRuntime.Add(Ref.GetKey());
		}
		Entity->OnNetEntityAdded(this);
	}
}

void UVornicPackage::AddBasicEntity(const TSharedPtr<IVornicObject>& Entity)
{
	if (Entity && Entity->GetEntityGuid().IsValid())
	{
		Entities.Add(Entity->GetEntityGuid(), FVornicEntityRef(Entity));
	}
}

FVornicEntityRef* UVornicPackage::GetEntityRef(const FVornicGUID& Key)
{
	return Entities.Find(Key);
}

const FVornicEntityRef* UVornicPackage::GetEntityRef(const FVornicGUID& Key) const
{
	return Entities.Find(Key);
}

void UVornicPackage::RemoveVornicEntity(const FVornicGUID& Key)
{
	const FVornicEntityRef* Ref = Entities.Find(Key);
	if (!Ref)
	{
		return;
	}
	if (NetCopies.Remove(Key) + NetRuntime.Remove(Key) > 0 || (Ref->GetEntity() && Ref->GetEntity()->IsNetEntity()))
	{
		NetEntityCount = FMath::Max(0, NetEntityCount - 1);
	}
	Entities.Remove(Key);
}

bool UVornicPackage::HasEntityGuid(const FGuid& Guid) const
{
	return Entities.Contains(FVornicGUID(PackageID, Guid));
}

void UVornicPackage::BeginDestroyPackage()
{
	bBeingDestroyed = true;
	Entities.Reset();
	NetCopies.Reset();
	NetRuntime.Reset();
	NetEntityCount = 0;
}
