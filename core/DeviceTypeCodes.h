#pragma once
// Model texts of tree nodes and the page codes derived from them.

#include <QString>
#include <cstdint>

// Code the page factory switches on. Port nodes and the root have fixed codes.
using DeviceTypeCode = uint32_t;
constexpr DeviceTypeCode kPortNodeTypeCode = 0x0000;  // port settings page
constexpr DeviceTypeCode kRootNodeTypeCode = 0xFFFF;  // no page

// Series tag of the extended "E" series in the identity record.
constexpr uint32_t kExtendedSeriesTag = 0x7365;
// Device type of the sensor-bus module.
constexpr uint32_t kSensorBusDeviceType = 0x6352;

// Text of a module node: "地址：%03d (QMR-...)" and its variants, from the identity record's
// type, suffix letters and series tag.
QString ModuleNodeText(int address, uint32_t deviceType, uint32_t modelSuffix, uint32_t seriesTag);

// The model part of a module node text: what follows "QMR-", "QMRE-" or "S", up to ")".
QString ModelPart(const QString& nodeText);

// Page code of a module node text.
DeviceTypeCode DeviceTypeCodeOfNode(const QString& nodeText);
