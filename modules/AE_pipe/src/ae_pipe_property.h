// The pipe instance's debug properties and the log-mask rule.
//
// Four pairs {default, last value}. The Platform control (and a new record) puts every pair back
// to its default, so the next re-read logs every property that is set.
#pragma once

struct ae_pipe_data;

// Every pair back to {default, default}.
void reset_pipe_property_pairs(ae_pipe_data* instance);

// Re-reads the four properties in order; a changed value is logged (AE_PIPE_LOG) and kept.
void update_pipe_property_info(ae_pipe_data* instance);

// The log mask for the instance, stored with ae_set_log_mask: log.level while log.enable is set;
// else every bit while the host's log switch is on; else nothing but errors and warnings.
void apply_pipe_log_mask(const ae_pipe_data* instance);
