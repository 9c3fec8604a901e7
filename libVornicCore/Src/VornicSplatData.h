#pragma once

#include "VornicGeneralEntity.h"
#include "VornicID.h"

#include <cstdint>
#include <vector>

namespace Vornic
{

class CVornic3DObject;

// The Gaussian-splat cloud shown by one 3D object: packed 32-byte records, their count and a
// format code. The packed bytes travel in the document body beside this entity's own record,
// which holds only the header. The entity can give its object a proxy geometry: the eight
// corners of a robust bounding box of the cloud.
class CVornicSplatData : public CVornicGeneralEntity
{
public:
	static constexpr unsigned int kFirstVersion = 13053;
	static constexpr uint64_t kRecordBytes = 32;

	// Stored and archived; every payload is read as the 32-byte record.
	enum ESplatFormat : int
	{
		eSplatFormat_Packed32 = 0,
	};

	// Stored in the document (null: the active document).
	explicit CVornicSplatData(CVornicDocument* document);
	CVornicSplatData(const CVornicSplatData& other);
	~CVornicSplatData() override;

	static CVornicSplatData* Create(CVornicDocument* document);
	// Splat data objects alive in the process.
	static int LiveCount();
	// The first live splat data of the object's document, in creation order, that shows it.
	static CVornicSplatData* FindForObject(CVornic3DObject* object);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	void SetObject(CVornic3DObject* object);
	CVornic3DObject* Object() const;

	// Takes the bytes over with no size check; PackedData answers them only when they fit.
	void SetSplats(std::vector<unsigned char>&& data, unsigned int count, ESplatFormat format);
	// Takes the blob when it holds exactly count records; otherwise drops the stored payload,
	// leaves the blob alone and answers false.
	bool AttachPayloadBlob(std::vector<unsigned char>&& blob);
	unsigned int SplatCount() const { return m_count; }
	ESplatFormat Format() const { return m_format; }
	// The payload when it is exactly count records and not empty, else null.
	const unsigned char* PackedData() const;

	// Decodes the scales (a flat splat gets a thin third scale) and the rotation matrix (row major)
	// of one record and answers the number of standard deviations at which it fades out.
	static float DecodeRecordShape(const unsigned char* record, float* scale, float (*rotation)[3]);
	// Gives the object a geometry of the cloud's box corners; nothing without object or payload.
	void BuildBoundsProxyGeometry();

private:
	CVornicID m_object;
	ESplatFormat m_format = eSplatFormat_Packed32;
	unsigned int m_count = 0;
	std::vector<unsigned char> m_payload;
};

} // namespace Vornic
