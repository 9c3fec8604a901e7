// UPackage: the outermost object of a group of objects ("/Script/Engine", "/Engine/Transient").
#pragma once

#include "UObject/Object.h"

class COREUOBJECT_API UPackage : public UObject
{
public:
	using Super = UObject;
	using ThisClass = UPackage;
	static UClass* StaticClass();
	using UObject::UObject;
};
