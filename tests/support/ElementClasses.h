#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CRuntimeClass;
class CQoremuDoc;

// Every element class the program can make by name, in registration order (the classes are
// registered first): what the sweeps over all element classes walk.
std::vector<const CRuntimeClass*> RegisteredElementClasses();

// Every element of the model's list, by name, with its record as a model file holds it: what the
// sweeps compare before and after an edit, a reset or a reopening.
using ElementRecords = std::map<std::string, std::vector<std::uint8_t>>;
ElementRecords RecordsOfElements(CQoremuDoc& doc);
// The names of the elements whose records differ between the two models, or that one lacks, each
// followed by a space: empty when both models hold the same elements with the same records.
std::string DifferingRecords(CQoremuDoc& a, CQoremuDoc& b);
