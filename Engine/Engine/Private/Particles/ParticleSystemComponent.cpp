#include "Particles/ParticleSystemComponent.h"

FParticleSysParam& UParticleSystemComponent::FindOrAdd(FName Name, EParticleSysParamType Type)
{
	for (FParticleSysParam& Param : InstanceParameters)
	{
		if (Param.Name == Name)
		{
			Param.ParamType = Type;
			return Param;
		}
	}
	FParticleSysParam& Param = InstanceParameters.AddDefaulted_GetRef();
	Param.Name = Name;
	Param.ParamType = Type;
	return Param;
}

const FParticleSysParam* UParticleSystemComponent::Find(FName Name, EParticleSysParamType Type) const
{
	for (const FParticleSysParam& Param : InstanceParameters)
	{
		if (Param.Name == Name && Param.ParamType == Type)
		{
			return &Param;
		}
	}
	return nullptr;
}

void UParticleSystemComponent::SetFloatParameter(FName Name, float Value) { FindOrAdd(Name, PSPT_Scalar).Scalar = Value; }
void UParticleSystemComponent::SetVectorParameter(FName Name, FVector Value) { FindOrAdd(Name, PSPT_Vector).Vector = Value; }
void UParticleSystemComponent::SetColorParameter(FName Name, FLinearColor Value) { FindOrAdd(Name, PSPT_Color).Color = Value.ToFColor(false); }

bool UParticleSystemComponent::GetFloatParameter(FName Name, float& Out) const
{
	const FParticleSysParam* Param = Find(Name, PSPT_Scalar);
	if (Param)
	{
		Out = Param->Scalar;
	}
	return Param != nullptr;
}

bool UParticleSystemComponent::GetVectorParameter(FName Name, FVector& Out) const
{
	const FParticleSysParam* Param = Find(Name, PSPT_Vector);
	if (Param)
	{
		Out = Param->Vector;
	}
	return Param != nullptr;
}

bool UParticleSystemComponent::GetColorParameter(FName Name, FLinearColor& Out) const
{
	const FParticleSysParam* Param = Find(Name, PSPT_Color);
	if (Param)
	{
		Out = FLinearColor(Param->Color);
	}
	return Param != nullptr;
}
